/*
 * Holds helpers for the runner tests. ScopedEnv changes one environment variable for a scope and
 * puts back what was there. in_child_process forks, runs a callback in the child and returns the
 * text the child sent back through a pipe. take_pseudo_terminal, meant to run inside such a child,
 * makes it a session leader whose controlling terminal is a new pseudo-terminal on standard input.
 */
#include "runner_support.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace korvel::testing {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // An absent variable leaves saved_ empty, which the destructor undoes by unsetting.
    if (const char* current = std::getenv(name_.c_str())) {
        saved_ = current;
    }
    if (value) {
        ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (saved_) {
        ::setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

// The pipe is close-on-exec, so programs the body starts never inherit the write end and cannot
// keep the read below from ending.
std::string in_child_process(const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return "pipe failed";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        // _exit then skips the static destructors and exit handlers that the forked copy of the
        // test binary would otherwise run.
        const std::string report = body();
        const bool written =
            ::write(ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(ends[1]);
    std::string report;
    char buffer[4096];
    // The whole report is read before waitpid, so a report larger than the pipe's buffer cannot
    // leave the child blocked in write while the parent waits.
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal or a nonzero exit, including a short write, turns into a failure text that carries
    // whatever was read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ostringstream failure;
        failure << "child process failed, wait status " << status << ", report: " << report;
        return failure.str();
    }
    return report;
}

int take_pseudo_terminal() {
    // The master end stays open for the rest of the child: closing it would hang up the terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // setsid fails for a process-group leader; a freshly forked child is not one.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::setsid() < 0) {
        return -1;
    }
    const char* slave_name = ::ptsname(master);
    // Opened without O_NOCTTY by a session leader with no terminal, it becomes the controlling one.
    const int slave = slave_name == nullptr ? -1 : ::open(slave_name, O_RDWR);
    // The slave becomes standard input, and its own descriptor is closed.
    if (slave < 0 || ::dup2(slave, STDIN_FILENO) < 0) {
        return -1;
    }
    ::close(slave);
    // Returns the master only if standard input is a terminal whose foreground group is the
    // caller's.
    const bool foreground = ::isatty(STDIN_FILENO) != 0 && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
    return foreground ? master : -1;
}

}  // namespace korvel::testing
