#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "korvel/interrupt.hpp"
#include "korvel/runner.hpp"
#include "runner_support.hpp"

// Every test here runs korvel's side in a forked child: stop signals and handlers are
// process-wide and would leak into the other tests.

namespace korvel {
namespace {

using testing::kBash;
using testing::ScopedEnv;
using testing::TempDir;

std::string pending_text() {
    const auto signal = interrupt::pending_signal();
    return signal ? interrupt::signal_name(*signal) : "none";
}

/// Runs `script` and reports the error (or exit code), the pending signal, whether the
/// processes whose ids the script wrote to `work`/shell and `work`/background ended, and what
/// is left in TMPDIR.
std::string run_and_report(const std::string& script, const TempDir& tmp, const TempDir& work) {
    const ScopedEnv tmpdir("TMPDIR", tmp.path());
    auto outcome = runner::run(script, kBash, TimeLimit::starting_now(20));
    std::ostringstream report;
    report << (outcome ? "exit " + std::to_string(outcome->exit_code)
                       : outcome.error().error.text());
    report << "|pending " << pending_text();
    for (const char* name : {"shell", "background"}) {
        const bool ended = testing::ended_soon(testing::read_pid(work.path() + "/" + name));
        report << "|" << name << (ended ? " ended" : " running");
    }
    report << "|" << tmp.entries().size() << " files";
    return report.str();
}

std::string record_pids(const TempDir& work) {
    return "echo $$ > " + work.path() + "/shell; sleep 30 & echo $! > " + work.path() +
           "/background; ";
}

struct StopCase {
    std::string kill_command;
    std::string expected;
    bool on_terminal = false;
};

TEST(RunnerInterruption, StopSignalEndsTheStepGroupAndStaysPending) {
    const std::vector<StopCase> cases = {
        {"kill -TERM $PPID",
         "Runner error: Interrupted by signal SIGTERM|pending SIGTERM|shell ended|background "
         "ended|0 files"},
        {"kill -HUP $PPID",
         "Runner error: Interrupted by signal SIGHUP|pending SIGHUP|shell ended|background "
         "ended|0 files"},
        {"kill -INT $PPID",
         "Runner error: Interrupted by signal SIGINT|pending SIGINT|shell ended|background "
         "ended|0 files"},
        // Ctrl-C on a terminal the step owns reaches the step's group, not korvel.
        {"kill -INT $$",
         "Runner error: Interrupted by signal SIGINT|pending SIGINT|shell ended|background "
         "ended|0 files",
         true},
    };
    for (const auto& c : cases) {
        const TempDir tmp;
        const TempDir work;
        const std::string report = testing::in_child_process([&] {
            if (c.on_terminal && testing::take_pseudo_terminal() < 0) {
                return std::string("no pseudo-terminal");
            }
            interrupt::install_handlers();
            return run_and_report(record_pids(work) + c.kill_command + "; wait", tmp, work);
        });
        EXPECT_EQ(report, c.expected) << c.kill_command;
    }
}

TEST(RunnerInterruption, SignalBeforeTheStartRunsNothing) {
    const TempDir tmp;
    const TempDir work;
    const std::string marker = work.path() + "/ran";
    const std::string report = testing::in_child_process([&] {
        interrupt::install_handlers();
        ::raise(SIGTERM);
        const ScopedEnv tmpdir("TMPDIR", tmp.path());
        auto outcome = runner::run("touch " + marker, kBash, TimeLimit::starting_now(20));
        return (outcome ? std::string("ran") : outcome.error().error.text()) + "|" +
               std::to_string(tmp.entries().size()) + " files";
    });
    EXPECT_EQ(report, "Runner error: Interrupted by signal SIGTERM|0 files");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

std::string foreground_text() {
    return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp() ? "korvel in foreground"
                                                    : "korvel in background";
}

TEST(RunnerTerminal, StepReadsTheTerminalAndKorvelTakesItBack) {
    const TempDir tmp;
    const std::string report = testing::in_child_process([&] {
        const int master = testing::take_pseudo_terminal();
        if (master < 0 || ::write(master, "hello\n", 6) != 6) {
            return std::string("no terminal");
        }
        const ScopedEnv tmpdir("TMPDIR", tmp.path());
        // From a background group the read would stop the script until the time limit.
        auto outcome =
            runner::run("read -r line; echo \"got $line\"", kBash, TimeLimit::starting_now(10));
        return (outcome ? std::string(outcome->stdout.value_or("").view())
                        : outcome.error().error.text()) +
               "|" + foreground_text();
    });
    EXPECT_EQ(report, "got hello|korvel in foreground");
}

TEST(RunnerTerminal, CtrlCOnTheTerminalInterruptsTheStep) {
    const TempDir tmp;
    const TempDir work;
    const std::string report = testing::in_child_process([&] {
        const int master = testing::take_pseudo_terminal();
        if (master < 0 || ::dup2(master, 9) < 0) {
            return std::string("no terminal");
        }
        // The script types Ctrl-C itself, through the terminal's master side on descriptor 9.
        const std::string script = record_pids(work) + "printf '\\003' >&9; sleep 30";
        return run_and_report(script, tmp, work) + "|" + foreground_text();
    });
    EXPECT_EQ(report,
              "Runner error: Interrupted by signal SIGINT|pending SIGINT|shell ended|background "
              "ended|0 files|korvel in foreground");
}

/// In a new process group in the terminal's foreground, as a shell starts a job: runs `script`
/// and writes what came of it to `report_fd`.
void run_as_foreground_job(const std::string& script, std::uint64_t timeout_secs,
                           const TempDir& tmp, int report_fd) {
    ::setpgid(0, 0);
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
    const ScopedEnv tmpdir("TMPDIR", tmp.path());
    auto outcome = runner::run(script, kBash, TimeLimit::starting_now(timeout_secs));
    const std::string report = (outcome ? "exit " + std::to_string(outcome->exit_code) + "|" +
                                              std::string(outcome->stdout.value_or("").view())
                                        : outcome.error().error.text()) +
                               "|" + foreground_text();
    const bool written =
        ::write(report_fd, report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(written ? 0 : 1);
}

/// Plays the user's shell: starts korvel's side as a job, and when the job stops, notes who
/// holds the terminal and continues the job, as `fg` does.
std::string follow_job(const std::string& script, std::uint64_t timeout_secs, const TempDir& tmp) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const pid_t job = ::fork();
    if (job == 0) {
        run_as_foreground_job(script, timeout_secs, tmp, ends[1]);
    }
    ::close(ends[1]);
    std::string report;
    int status = 0;
    ::waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        report += std::string("korvel stopped by ") + ::sigabbrev_np(WSTOPSIG(status)) + "|";
        report +=
            ::tcgetpgrp(STDIN_FILENO) == job ? "terminal with korvel|" : "terminal elsewhere|";
        ::kill(job, SIGCONT);
        ::waitpid(job, &status, 0);
    }
    char buffer[4096];
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(ends[0]);
    return report;
}

struct JobStopCase {
    std::string script;
    bool on_terminal;
    std::uint64_t timeout_secs;
    std::string expected;
};

TEST(RunnerTerminal, StoppedStepStopsKorvelUntilItIsContinued) {
    const std::vector<JobStopCase> cases = {
        {"kill -TSTP $$; echo resumed", true, 10,
         "korvel stopped by TSTP|terminal with korvel|exit 0|resumed|korvel in foreground"},
        // The user's Ctrl-Z, typed through the terminal's master side on descriptor 9, stops
        // everything in the step's group.
        {"printf '\\032' >&9; sleep 1; echo resumed", true, 10,
         "korvel stopped by TSTP|terminal with korvel|exit 0|resumed|korvel in foreground"},
        {"kill -STOP $$; echo resumed", true, 10,
         "korvel stopped by TSTP|terminal with korvel|exit 0|resumed|korvel in foreground"},
        // With no terminal to take back, korvel has no job to stop: the step waits for its limit.
        {"kill -TSTP $$; echo resumed", false, 1,
         "Step execution timed out timeout after 1s|korvel in background"},
    };
    for (const auto& c : cases) {
        const TempDir tmp;
        const std::string report = testing::in_child_process([&] {
            if (c.on_terminal) {
                const int master = testing::take_pseudo_terminal();
                if (master < 0 || ::dup2(master, 9) < 0) {
                    return std::string("no terminal");
                }
            } else if (::setsid() < 0) {
                return std::string("no session");
            }
            return follow_job(c.script, c.timeout_secs, tmp);
        });
        EXPECT_EQ(report, c.expected) << c.script;
    }
}

}  // namespace
}  // namespace korvel
