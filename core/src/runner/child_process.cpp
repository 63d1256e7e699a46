#include "runner/child_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace korvel::runner {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

/// How long a killed child is waited for.
constexpr std::chrono::seconds kKillPatience{2};

/// Blocks until `pid` has ended and collects it.
void wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

/// Waits for the killed `pid` to end and collects it, for at most `patience`: a process stuck
/// in the kernel (a hung network file system, say) dies only when the kernel lets it, and korvel
/// does not wait on it for ever.
void wait_for_killed(pid_t pid, int pidfd, std::chrono::milliseconds patience) {
    const auto give_up_at = std::chrono::steady_clock::now() + patience;
    for (;;) {
        int status = 0;
        const pid_t collected = ::waitpid(pid, &status, WNOHANG);
        if (collected == pid || (collected < 0 && errno != EINTR)) {
            return;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            give_up_at - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        if (pidfd >= 0) {
            pollfd ended{pidfd, POLLIN, 0};
            ::poll(&ended, 1, static_cast<int>(left.count()));
        } else {
            ::usleep(1000);
        }
    }
}

}  // namespace

ChildExit decode_wait_status(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) {
        return {info.si_status & 0xFF, 0};
    }
    return {0, info.si_status};
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      pidfd_(std::move(other.pidfd_)),
      reaped_(std::exchange(other.reaped_, true)) {}

ChildProcess::~ChildProcess() {
    if (!reaped_) {
        kill_group_and_reap();
    }
}

std::expected<std::optional<ChildExit>, std::error_code> ChildProcess::peek_exit() const {
    siginfo_t info{};
    int result = 0;
    do {
        result = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        return std::unexpected(last_error());
    }
    if (info.si_pid == 0) {
        return std::nullopt;
    }
    return decode_wait_status(info);
}

std::expected<bool, std::error_code> ChildProcess::take_stop() const {
    siginfo_t info{};
    int result = 0;
    do {
        result = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WNOHANG);
    } while (result < 0 && errno == EINTR);
    // Asked for stops alone, the kernel answers ECHILD for a child that has just exited; the
    // exit itself is collected through the pidfd.
    if (result < 0 && errno == ECHILD) {
        return false;
    }
    if (result < 0) {
        return std::unexpected(last_error());
    }
    return info.si_pid != 0;
}

void ChildProcess::reap() {
    wait_for(pid_);
    reaped_ = true;
}

void ChildProcess::kill_group_and_reap() {
    // The group id stays reserved while the unreaped leader exists, so this cannot hit a stranger.
    ::kill(-pid_, SIGKILL);
    // The child itself may have left its group for another one; the id is ours until reaped.
    ::kill(pid_, SIGKILL);
    // One that cannot die in time is left for `reap_orphans` to collect later.
    wait_for_killed(pid_, pidfd_.get(), kKillPatience);
    reaped_ = true;
}

}  // namespace korvel::runner
