#include "korvel/interrupt.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace korvel::interrupt {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need a lock-free flag");

std::atomic<int> caught_signal{0};
std::atomic<int> wake_read_fd{-1};
std::atomic<int> wake_write_fd{-1};

/// Async-signal-safe: one atomic exchange and one non-blocking write.
void note(int signal) {
    int none = 0;
    caught_signal.compare_exchange_strong(none, signal);
    const int fd = wake_write_fd.load();
    if (fd >= 0) {
        const int saved_errno = errno;
        const char byte = 1;
        // A full pipe already wakes every reader, so a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
        errno = saved_errno;
    }
}

void on_signal(int signal) { note(signal); }

}  // namespace

void install_handlers() {
    int ends[2];
    // Without the pipe the runner still sees the signal through EINTR, only less promptly.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wake_read_fd.store(ends[0]);
        wake_write_fd.store(ends[1]);
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Restarting keeps plain file reads unaware of the signal; the runner's poll still returns.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored by whoever started korvel (nohup, a background job of a script)
        // stays ignored, as a shell leaves it.
        struct sigaction inherited {};
        if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
    // A SIGCHLD ignored by whoever started korvel would have the kernel reap each step's
    // child before the runner can collect its exit status.
    ::signal(SIGCHLD, SIG_DFL);
    // Past a file size limit a write then fails with EFBIG, which is reported, instead of
    // ending korvel midway with a script file left behind. Steps start with default handling.
    ::signal(SIGXFSZ, SIG_IGN);
}

std::optional<int> pending_signal() {
    const int signal = caught_signal.load();
    if (signal == 0) {
        return std::nullopt;
    }
    return signal;
}

void record_signal(int signal) { note(signal); }

int wake_fd() { return wake_read_fd.load(); }

bool await_ready(int fd, short events) {
    pollfd watched[2] = {{fd, events, 0}, {wake_fd(), POLLIN, 0}};
    while (true) {
        if (pending_signal()) {
            errno = EINTR;
            return false;
        }
        const int ready = ::poll(watched, 2, -1);
        // Should polling itself fail, the read or write that follows blocks as it would have.
        if (ready < 0 && errno != EINTR && errno != EAGAIN) {
            return true;
        }
        if (ready > 0 && watched[0].revents != 0) {
            return true;
        }
    }
}

std::string signal_name(int signal) {
    const char* abbreviation = ::sigabbrev_np(signal);
    if (abbreviation == nullptr) {
        return "signal " + std::to_string(signal);
    }
    return std::string("SIG") + abbreviation;
}

}  // namespace korvel::interrupt
