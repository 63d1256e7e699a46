#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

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
    auto outcome = runner::run(script, kBash, 20);
    std::ostringstream report;
    report << (outcome ? "exit " + std::to_string(outcome->exit_code) : outcome.error().text());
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
            if (c.on_terminal && !testing::take_pseudo_terminal()) {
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
        auto outcome = runner::run("touch " + marker, kBash, 20);
        return (outcome ? std::string("ran") : outcome.error().text()) + "|" +
               std::to_string(tmp.entries().size()) + " files";
    });
    EXPECT_EQ(report, "Runner error: Interrupted by signal SIGTERM|0 files");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

/// Makes a new pseudo-terminal the controlling terminal and standard input of this process,
/// which becomes a session leader in the terminal's foreground; returns the master side.
int take_new_terminal() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::setsid() < 0) {
        return -1;
    }
    const int slave = ::open(::ptsname(master), O_RDWR);
    if (slave < 0 || ::dup2(slave, STDIN_FILENO) < 0) {
        return -1;
    }
    ::close(slave);
    return master;
}

std::string foreground_text() {
    return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp() ? "korvel in foreground"
                                                    : "korvel in background";
}

TEST(RunnerTerminal, StepReadsTheTerminalAndKorvelTakesItBack) {
    const TempDir tmp;
    const std::string report = testing::in_child_process([&] {
        const int master = take_new_terminal();
        if (master < 0 || ::write(master, "hello\n", 6) != 6) {
            return std::string("no terminal");
        }
        const ScopedEnv tmpdir("TMPDIR", tmp.path());
        // From a background group the read would stop the script until the time limit.
        auto outcome = runner::run("read -r line; echo \"got $line\"", kBash, 10);
        return (outcome ? outcome->stdout.value_or("") : outcome.error().text()) + "|" +
               foreground_text();
    });
    EXPECT_EQ(report, "got hello|korvel in foreground");
}

TEST(RunnerTerminal, CtrlCOnTheTerminalInterruptsTheStep) {
    const TempDir tmp;
    const TempDir work;
    const std::string report = testing::in_child_process([&] {
        const int master = take_new_terminal();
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

}  // namespace
}  // namespace korvel
