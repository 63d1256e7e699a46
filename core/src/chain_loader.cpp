#include "korvel/chain_loader.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "korvel/chain_reader.hpp"
#include "korvel/interrupt.hpp"
#include "korvel/utf8.hpp"
#include "unique_fd.hpp"

namespace korvel {
namespace {

/// Largest chain file read. A real chain is a few megabytes at most; the bound keeps a device
/// or a pipe that never ends (/dev/zero, say) from exhausting memory.
constexpr std::size_t kChainFileLimit = 128 * 1024 * 1024;

std::expected<std::string, std::error_code> read_all(int fd) {
    std::string content;
    // One allocation for a regular file; the loop below still reads whatever is there.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        content.reserve(static_cast<std::size_t>(status.st_size));
    }
    char buffer[65536];
    for (;;) {
        if (!interrupt::await_ready(fd, POLLIN)) {
            return std::unexpected(std::error_code(errno, std::system_category()));
        }
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            content.append(buffer, static_cast<std::size_t>(count));
            if (content.size() > kChainFileLimit) {
                return std::unexpected(std::make_error_code(std::errc::file_too_large));
            }
        } else if (count == 0) {
            return content;
        } else if (errno != EINTR && errno != EAGAIN) {
            return std::unexpected(std::error_code(errno, std::system_category()));
        }
    }
}

std::expected<std::string, std::error_code> read_whole_file(const std::string& path) {
    if (path == kStandardInputName) {
        return read_all(STDIN_FILENO);
    }
    // Opening a FIFO without O_NONBLOCK waits for a writer past any stop signal; the poll in
    // `read_all` waits instead, and tells a writer that has not come yet from one that has left.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        return std::unexpected(std::error_code(errno, std::system_category()));
    }
    return read_all(file.get());
}

}  // namespace

std::expected<std::string, KorvelError> read_chain_text(const std::string& path) {
    auto text = read_whole_file(path);
    if (!text) {
        return std::unexpected(KorvelError::Io{path, text.error()});
    }
    if (!utf8::is_valid(*text)) {
        return std::unexpected(KorvelError::Io{path, invalid_utf8_error()});
    }
    return std::move(*text);
}

std::expected<ChainHelper, KorvelError> load_chain(const std::string& path) {
    auto text = read_chain_text(path);
    if (!text) {
        return std::unexpected(std::move(text.error()));
    }
    auto document = read_chain_document(*text);
    if (!document) {
        return std::unexpected(KorvelError::YamlParse{path, std::move(document.error())});
    }
    return std::move(*document);
}

}  // namespace korvel
