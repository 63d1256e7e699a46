#include "korvel/standard_output.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "korvel/interrupt.hpp"

namespace korvel {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

StandardOutputBuffer::StandardOutputBuffer(int fd) : fd_(fd), buffer_(kBufferSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutputBuffer::~StandardOutputBuffer() { drain(); }

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type next) {
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(next, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(next);
        pbump(1);
    }
    return traits_type::not_eof(next);
}

std::streamsize StandardOutputBuffer::xsputn(const char* text, std::streamsize size) {
    const auto count = static_cast<std::size_t>(size);
    if (count == 0) {
        // An empty text may come without storage (an empty string_view), which memcpy must not see.
        return 0;
    }
    if (count <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), text, count);
        pbump(static_cast<int>(count));
        return size;
    }
    // A text larger than the room left goes out directly instead of through the buffer.
    if (!drain() || !write_all(text, count)) {
        return 0;
    }
    return size;
}

int StandardOutputBuffer::sync() { return drain() ? 0 : -1; }

bool StandardOutputBuffer::drain() {
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return write_all(buffer_.data(), pending);
}

bool StandardOutputBuffer::write_all(const char* data, std::size_t size) {
    while (size > 0 && !failed_) {
        // Waiting first keeps a stop signal from being lost to a write the kernel restarts: a
        // descriptor that takes some bytes returns early when the signal comes.
        if (!interrupt::await_ready(fd_, POLLOUT)) {
            failed_ = true;
            break;
        }
        const ssize_t written = ::write(fd_, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written == 0) {
            errno = EIO;
            failed_ = true;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            failed_ = true;
        }
    }
    return !failed_;
}

}  // namespace korvel
