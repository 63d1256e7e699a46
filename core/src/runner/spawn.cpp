#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "runner/child_process.hpp"

extern char** environ;

namespace korvel::runner {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

/// The search path when `PATH` is not set, as the C library's exec functions take it.
constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";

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

/// The paths to try for `program`, in order: itself when it holds a "/", otherwise the program
/// in each directory of `PATH` (an empty entry meaning the working directory).
std::vector<std::string> program_candidates(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return {program};
    }
    const char* set_path = std::getenv("PATH");
    std::string_view search_path = set_path != nullptr ? set_path : kDefaultSearchPath;
    std::vector<std::string> candidates;
    for (;;) {
        const std::size_t end = std::min(search_path.find(':'), search_path.size());
        const std::string_view directory = search_path.substr(0, end);
        candidates.push_back(directory.empty() ? program : std::string(directory) + "/" + program);
        if (end == search_path.size()) {
            return candidates;
        }
        search_path.remove_prefix(end + 1);
    }
}

/// Everything the child needs, made ready before it exists: between vfork and exec it shares
/// korvel's memory and may not allocate.
struct ChildPlan {
    std::vector<char*> candidates;
    char* const* argv;
    char* const* envp;
    int stdout_fd;
    int stderr_fd;
    bool take_terminal;
    pid_t parent;
    /// Written by the child when no candidate could be executed. Volatile: the compiler sees no
    /// write to it on korvel's own path out of vfork.
    volatile int exec_error = 0;
};

/// Tries each candidate as exec-with-search-path does: a missing file moves on to the next, a
/// permission problem is remembered, any other failure ends the search.
void exec_first_candidate(ChildPlan& plan) {
    bool denied = false;
    for (char* candidate : plan.candidates) {
        ::execve(candidate, plan.argv, plan.envp);
        if (errno == EACCES) {
            denied = true;
        } else if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE && errno != ENODEV &&
                   errno != ETIMEDOUT) {
            plan.exec_error = errno;
            return;
        }
    }
    plan.exec_error = denied ? EACCES : errno;
}

/// The child's side, from vfork to exec. Every signal is blocked on entry (see `start_child`).
[[noreturn]] void become_step(ChildPlan& plan) {
    // korvel's handlers would run in korvel's memory; the script starts with default handling.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &default_action, nullptr);
    }
    // A group of its own lets one kill reach everything the script started, and keeps the
    // terminal's Ctrl-C away from it unless the terminal is handed over. With signals blocked,
    // taking the terminal from the background raises no SIGTTOU.
    ::setpgid(0, 0);
    if (plan.take_terminal) {
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
    }
    ::dup2(plan.stdout_fd, STDOUT_FILENO);
    ::dup2(plan.stderr_fd, STDERR_FILENO);
    // Should korvel be killed outright, the script dies with it instead of running on without
    // a limit. If korvel died before this line, the parent is already another process.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != plan.parent) {
        ::_exit(127);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    exec_first_candidate(plan);
    ::_exit(127);
}

/// Starts the child with every signal blocked, so that none of korvel's handlers runs in it,
/// and restores korvel's mask. korvel waits inside vfork until the child has exec'd or ended.
pid_t start_child(ChildPlan& plan) {
    sigset_t all;
    sigfillset(&all);
    sigset_t saved;
    ::pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t pid = ::vfork();
    if (pid == 0) {
        become_step(plan);
    }
    const int vfork_error = errno;
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    errno = vfork_error;
    return pid;
}

}  // namespace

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
    std::vector<std::string> candidates = program_candidates(argv.at(0));
    const std::vector<char*> argument_pointers = c_array(arguments);
    const std::vector<char*> environment_pointers = child_environment(extra_environment);
    ChildPlan plan{c_array(candidates), argument_pointers.data(), environment_pointers.data(),
                   stdout_pipe->write_end.get(), stderr_pipe->write_end.get(), take_terminal,
                   ::getpid()};
    plan.candidates.pop_back();  // the terminating null
    const pid_t pid = start_child(plan);
    if (pid < 0) {
        return std::unexpected(last_error());
    }
    if (plan.exec_error != 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return std::unexpected(std::error_code(plan.exec_error, std::system_category()));
    }
    // Called directly: glibc's declaration lacks C linkage for C++. Without a pidfd (old
    // kernels) the caller falls back to asking at short intervals. A pidfd is close-on-exec.
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    return SpawnedChild{ChildProcess(pid, std::move(pidfd)), std::move(stdout_pipe->read_end),
                        std::move(stderr_pipe->read_end)};
}

}  // namespace korvel::runner
