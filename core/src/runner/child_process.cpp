#include "runner/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

extern char** environ;

namespace korvel::runner {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

/// Owns the spawn attributes: own process group, default dispositions, empty mask.
class SpawnAttributes {
  public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        // A group of its own lets one kill reach everything the script started, and keeps the
        // terminal's Ctrl-C away from it unless the terminal is handed over.
        posix_spawnattr_setpgroup(&attributes_, 0);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_;
};

/// Owns the file actions: the two pipes' write ends on descriptors 1 and 2, and maybe the
/// terminal on standard input.
class FileActions {
  public:
    FileActions(int stdout_fd, int stderr_fd, bool take_terminal) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_adddup2(&actions_, stdout_fd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions_, stderr_fd, STDERR_FILENO);
        if (take_terminal) {
            // Done in the child, so the script cannot touch the terminal before it owns it.
            posix_spawn_file_actions_addtcsetpgrp_np(&actions_, STDIN_FILENO);
        }
    }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

/// A close-on-exec pipe whose read end is non-blocking; the child's end stays blocking.
std::expected<Pipe, std::error_code> make_pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return std::unexpected(last_error());
    }
    Pipe pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
    if (::fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
        return std::unexpected(last_error());
    }
    return pipe;
}

std::string_view variable_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

/// korvel's environment with each of `extra` ("NAME=value") replacing the variable of its name,
/// as the null-terminated array that exec calls take. It points into `environ` and `extra`, so
/// that no step copies the environment.
std::vector<char*> child_environment(const std::vector<std::string>& extra) {
    std::vector<char*> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name = variable_name(*entry);
        bool replaced = false;
        for (const std::string& added : extra) {
            replaced = replaced || variable_name(added) == name;
        }
        if (!replaced) {
            entries.push_back(*entry);
        }
    }
    for (const std::string& added : extra) {
        // Exec calls take non-const pointers but only read through them.
        entries.push_back(const_cast<char*>(added.c_str()));
    }
    entries.push_back(nullptr);
    return entries;
}

/// The null-terminated pointer array that exec calls take; it points into `strings`.
std::vector<char*> c_array(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

/// Blocks until `pid` has ended and collects it.
void wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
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
    wait_for(pid_);
    reaped_ = true;
}

std::expected<SpawnedChild, std::error_code> spawn_child(
    const std::vector<std::string>& argv, const std::vector<std::string>& extra_environment,
    bool take_terminal) {
    auto stdout_pipe = make_pipe();
    if (!stdout_pipe) {
        return std::unexpected(stdout_pipe.error());
    }
    auto stderr_pipe = make_pipe();
    if (!stderr_pipe) {
        return std::unexpected(stderr_pipe.error());
    }
    std::vector<std::string> arguments = argv;
    const std::vector<char*> argument_pointers = c_array(arguments);
    const std::vector<char*> environment_pointers = child_environment(extra_environment);
    const SpawnAttributes attributes;
    const FileActions actions(stdout_pipe->write_end.get(), stderr_pipe->write_end.get(),
                              take_terminal);
    pid_t pid = 0;
    const int error_number =
        ::posix_spawnp(&pid, argument_pointers[0], actions.get(), attributes.get(),
                       argument_pointers.data(), environment_pointers.data());
    if (error_number != 0) {
        return std::unexpected(std::error_code(error_number, std::system_category()));
    }
    // Called directly: glibc's declaration lacks C linkage for C++. Without a pidfd (old
    // kernels) the caller falls back to asking at short intervals. A pidfd is close-on-exec.
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return SpawnedChild{ChildProcess(pid, std::move(pidfd)), std::move(stdout_pipe->read_end),
                        std::move(stderr_pipe->read_end)};
}

}  // namespace korvel::runner
