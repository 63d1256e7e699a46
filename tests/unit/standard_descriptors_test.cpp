#include "korvel/standard_descriptors.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

namespace korvel {
namespace {

/// Descriptors 0, 1 and 2: which are closed before the call, and the access mode of each after
/// it (those left open are read-write).
struct DescriptorCase {
    std::string label;
    std::array<bool, 3> closed;
    std::array<int, 3> access;
};

/// Gives a child process read-write standard descriptors, closes those `closed` names, reserves
/// them, and checks there what became of each. Returns the child's exit status: 0 when all held.
int reserve_in_child(const DescriptorCase& c) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on; failures are told by the exit status.
        const int null = ::open("/dev/null", O_RDWR);
        const int spare = ::fcntl(null, F_DUPFD, 10);
        for (int fd = 0; fd < 3; ++fd) {
            ::dup2(spare, fd);
        }
        ::close(spare);
        if (null > 2) {
            ::close(null);
        }
        for (int fd = 0; fd < 3; ++fd) {
            if (c.closed[fd]) {
                ::close(fd);
            }
        }
        const ClosedStandardDescriptors found = reserve_standard_descriptors();
        if (found.input != c.closed[0] || found.output != c.closed[1] ||
            found.error != c.closed[2]) {
            ::_exit(10);
        }
        for (int fd = 0; fd < 3; ++fd) {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags < 0) {
                ::_exit(20 + fd);
            }
            if ((flags & O_ACCMODE) != c.access[fd]) {
                ::_exit(30 + fd);
            }
        }
        // The next descriptor korvel opens is none of the standard ones.
        const int next = ::open("/dev/null", O_RDONLY);
        ::_exit(next > 2 ? 0 : 40);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardDescriptors, PutsDevNullOnEachClosedOneSoThatUsingItStillFails) {
    const std::vector<DescriptorCase> cases = {
        {"none closed", {false, false, false}, {O_RDWR, O_RDWR, O_RDWR}},
        {"output", {false, true, false}, {O_RDWR, O_RDONLY, O_RDWR}},
        {"input", {true, false, false}, {O_WRONLY, O_RDWR, O_RDWR}},
        {"error", {false, false, true}, {O_RDWR, O_RDWR, O_RDONLY}},
        {"input and error", {true, false, true}, {O_WRONLY, O_RDWR, O_RDONLY}},
        {"all", {true, true, true}, {O_WRONLY, O_RDONLY, O_RDONLY}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reserve_in_child(c), 0) << c.label;
    }
}

}  // namespace
}  // namespace korvel
