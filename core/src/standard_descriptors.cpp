#include "korvel/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvel {
namespace {

bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

/// Puts /dev/null on `fd`, opened with `access`; returns whether `fd` was closed.
bool reserve(int fd, int access) {
    if (!is_closed(fd)) {
        return false;
    }
    // The lower standard descriptors are taken already, so the lowest free number is `fd`.
    const int opened = ::open("/dev/null", access);
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
    return true;
}

}  // namespace

ClosedStandardDescriptors reserve_standard_descriptors() {
    ClosedStandardDescriptors closed;
    closed.input = reserve(STDIN_FILENO, O_WRONLY);
    closed.output = reserve(STDOUT_FILENO, O_RDONLY);
    closed.error = reserve(STDERR_FILENO, O_RDONLY);
    return closed;
}

}  // namespace korvel
