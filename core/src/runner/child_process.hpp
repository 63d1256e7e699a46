#pragma once

#include <signal.h>
#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "korvel/runner.hpp"
#include "runner/process_result.hpp"
#include "unique_fd.hpp"

namespace korvel::runner {

/// How the ended child that `waitid` reported in `info` ended.
[[nodiscard]] ChildExit decode_wait_status(const siginfo_t& info);

/// Owns a started child, the leader of its own process group. Until the child has been reaped,
/// destruction kills the whole group and reaps the child.
class ChildProcess {
  public:
    ChildProcess(pid_t pid, UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();

    [[nodiscard]] pid_t pid() const { return pid_; }
    /// A descriptor that becomes readable when the child exits, or -1 where the system has none
    /// (then the caller has to ask `peek_exit` at short intervals).
    [[nodiscard]] int pidfd() const { return pidfd_.get(); }

    /// How the child ended, if it has, without blocking. The child is not reaped yet, so its
    /// process group id stays reserved and the group can still be killed safely.
    [[nodiscard]] std::expected<std::optional<ChildExit>, std::error_code> peek_exit() const;
    /// Whether the child has stopped since last asked, without blocking; each stop is reported
    /// once. An ended child is left for `peek_exit`.
    [[nodiscard]] std::expected<bool, std::error_code> take_stop() const;
    /// Collects the ended child (see `peek_exit`), leaving the rest of its group alone.
    void reap();
    /// Sends SIGKILL to the child and to its process group (the child may have left it), and
    /// waits for the child, a few seconds at most.
    void kill_group_and_reap();

  private:
    pid_t pid_;
    UniqueFd pidfd_;
    bool reaped_ = false;
};

/// A started child and the read ends of its standard output and standard error pipes
/// (non-blocking, close-on-exec).
struct SpawnedChild {
    ChildProcess process;
    UniqueFd stdout_pipe;
    UniqueFd stderr_pipe;
};

/// Starts `argv[0]` (looked up in `PATH` when it has no "/") with `argv`, korvel's environment
/// plus `extra_environment` entries ("NAME=value", replacing a variable of that name), in a new
/// process group with default signal dispositions and an empty signal mask, set to be killed
/// when korvel dies. Standard input is korvel's; with `take_terminal` the new group becomes the
/// foreground of that terminal before exec. Standard output and standard error go to new pipes.
/// Fails with the error of the pipe, fork or exec call.
[[nodiscard]] std::expected<SpawnedChild, std::error_code> spawn_child(
    const std::vector<std::string>& argv, const std::vector<std::string>& extra_environment,
    bool take_terminal);

}  // namespace korvel::runner
