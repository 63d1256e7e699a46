/*
 * Tests runner::run with bash through a fixture that points TMPDIR at a fresh directory. Most
 * checks then require that directory to be empty, so the temporary script file must be gone after
 * success, rejection, signal or timeout. The tests cover rejected requests, exit codes and stream
 * cleanup, the script file's mode, content, name and place, argument order, the environment,
 * signal dispositions, the time limit ending the shell and its background child, concurrent
 * draining of both pipes, and returning without waiting on background processes that hold the
 * pipes.
 */
#include "korvel/runner.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "runner_support.hpp"

namespace korvel {
namespace {

using testing::kBash;
using testing::ScopedEnv;
using testing::TempDir;

/// Runs scripts with TMPDIR pointing at a fresh directory, which must be empty afterwards.
class RunnerTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so tmp_ exists before tmpdir_ reads its path. They
    // are destroyed in reverse, so TMPDIR is restored before the directory goes.
    TempDir tmp_;
    TempDir work_;  // for files the scripts leave behind on purpose
    ScopedEnv tmpdir_{"TMPDIR", tmp_.path()};

    // Uses a 20-second limit; on failure it records the error and returns a default outcome so the
    // test goes on.
    RunOutcome run_ok(const std::string& script, const Interpreter& interpreter = kBash) {
        auto outcome = runner::run(script, interpreter, TimeLimit::starting_now(20));
        EXPECT_TRUE(outcome.has_value()) << outcome.error().error.text();
        EXPECT_EQ(tmp_.entries(), std::vector<std::string>{});
        return outcome.value_or(RunOutcome{});
    }
};

struct RejectCase {
    std::string script;
    Interpreter interpreter;
    std::string text;
};

// An empty extension or program name counts as invalid configuration; a missing program gives
// ENOENT, and a file written without the execute bit gives EACCES. No case may leave a file in
// TMPDIR.
TEST_F(RunnerTest, RejectsUnusableRequestsAndLeavesNoFile) {
    const std::string not_executable = work_.path() + "/program";
    std::ofstream(not_executable) << "echo never\n";
    const std::vector<RejectCase> cases = {
        {"", kBash, "Runner error: Script cannot be empty"},
        {"echo hi", {"bash", {}, ""}, "Runner error: Interpreter has invalid configuration"},
        {"echo hi", {"", {}, ".sh"}, "Runner error: Interpreter has invalid configuration"},
        {"echo hi",
         {"no-such-program-for-korvel", {}, ".sh"},
         "Runner error: Failed to start command: No such file or directory (os error 2)"},
        {"echo hi",
         {not_executable, {}, ".sh"},
         "Runner error: Failed to start command: Permission denied (os error 13)"},
    };
    for (const auto& c : cases) {
        auto outcome = runner::run(c.script, c.interpreter, TimeLimit::starting_now(5));
        ASSERT_FALSE(outcome.has_value()) << c.text;
        EXPECT_EQ(outcome.error().error.text(), c.text);
        EXPECT_EQ(tmp_.entries(), std::vector<std::string>{}) << c.text;
    }
}

// A TMPDIR naming a missing directory fails at writing the script, with the OS error text.
TEST_F(RunnerTest, ReportsATemporaryDirectoryItCannotWriteTo) {
    const ScopedEnv tmpdir("TMPDIR", work_.path() + "/missing");
    auto outcome = runner::run("echo hi", kBash, TimeLimit::starting_now(5));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().error.text(),
              "Runner error: Failed to write temp script file: No such file or directory (os "
              "error 2)");
}

struct RunCase {
    std::string script;
    std::uint64_t timeout_secs;
    std::int32_t exit_code;
    std::optional<std::string> stdout_text;
    std::optional<std::string> stderr_text;
};

// A death by signal gives -1. A limit of 0 is expected not to stop a quick printf. Closing both
// streams before exiting still reports exit 4, so run waits for the exit, not only for the pipes
// to close.
TEST_F(RunnerTest, ReportsExitCodeAndBothStreams) {
    const std::vector<RunCase> cases = {
        {"exit 3", 5, 3, std::nullopt, std::nullopt},
        {"echo out; echo err >&2; exit 255", 5, 255, "out", "err"},
        {"kill -KILL $$", 5, -1, std::nullopt, std::nullopt},
        {"echo partial; kill -TERM $$", 5, -1, "partial", std::nullopt},
        {" ", 5, 0, std::nullopt, std::nullopt},
        {"printf '  hello\\n\\n'", 0, 0, "hello", std::nullopt},
        {"printf 'a\\r\\n[Perftrack x\\nb\\n' >&2; printf '\\377ok'", 5, 0, "\uFFFDok", "a\nb"},
        {"exec >&- 2>&-; sleep 0.2; exit 4", 5, 4, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto outcome = runner::run(c.script, kBash, TimeLimit::starting_now(c.timeout_secs));
        ASSERT_TRUE(outcome.has_value()) << outcome.error().error.text();
        EXPECT_EQ(outcome->exit_code, c.exit_code);
        EXPECT_EQ(outcome->stdout, c.stdout_text);
        EXPECT_EQ(outcome->stderr, c.stderr_text);
        EXPECT_EQ(tmp_.entries(), std::vector<std::string>{});
    }
}

// stat prints the file's mode and size, then echo prints the path and cat prints the content.
// Expected: mode 700 and a size of script length + 1, one appended line feed.
TEST_F(RunnerTest, WritesTheScriptAndOneLineFeedOwnerOnly) {
    const std::string script = "stat -c '%a %s' \"$0\"; echo \"$0\"; cat \"$0\"";
    // A umask that would strip the execute bit shows the mode is set after creation.
    const mode_t saved_umask = ::umask(0177);
    const RunOutcome outcome = run_ok(script);
    ::umask(saved_umask);
    ASSERT_TRUE(outcome.stdout.has_value());
    const std::string_view out = *outcome.stdout;
    const std::size_t first_break = out.find('\n');
    const std::size_t second_break = out.find('\n', first_break + 1);
    ASSERT_NE(second_break, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, first_break), "700 " + std::to_string(script.size() + 1));
    const std::string path(out.substr(first_break + 1, second_break - first_break - 1));
    EXPECT_TRUE(
        std::regex_match(path, std::regex(tmp_.path() + "/korvel_temp_file_[1-9][0-9]*\\.sh")))
        << path;
    // The appended line feed is trimmed from stdout, so what cat printed equals the script
    // exactly.
    EXPECT_EQ(out.substr(second_break + 1), script);
}

// With -c, bash takes "two words" as $0 and "x" as $1, and the script path comes last as $2. The
// printf runs instead of the script's "exit 9", hence exit code 0.
TEST_F(RunnerTest, PassesArgumentsInOrderThenTheScriptPath) {
    const Interpreter interpreter{
        "bash", {"-c", "printf '[%s]' \"$0\" \"$@\"", "two words", "x"}, ".sh"};
    const RunOutcome outcome = run_ok("exit 9", interpreter);
    const std::regex expected(R"(\[two words\]\[x\]\[)" + tmp_.path() +
                              R"(/korvel_temp_file_[0-9]+\.sh\])");
    ASSERT_TRUE(outcome.stdout.has_value());
    EXPECT_TRUE(std::regex_match(std::string(outcome.stdout->view()), expected)) << *outcome.stdout;
    EXPECT_EQ(outcome.exit_code, 0);
}

struct TmpdirCase {
    std::optional<std::string> tmpdir;
    std::string expected_directory;
};

// A trailing slash is not doubled, empty and unset both fall back to /tmp, and relative values are
// made absolute against the working directory, so "-x" becomes work_/-x/. The file is gone
// afterwards.
TEST_F(RunnerTest, PlacesTheScriptFileWhereTmpdirSays) {
    // An empty value would put the script (and its secrets) in the working directory, and a
    // relative one starting with "-" would reach the interpreter as an option.
    const auto saved_cwd = std::filesystem::current_path();
    std::filesystem::current_path(work_.path());
    std::filesystem::create_directory(work_.path() + "/-x");
    std::filesystem::create_directory(work_.path() + "/scripts");
    const std::vector<TmpdirCase> cases = {
        {tmp_.path(), tmp_.path() + "/"},
        {tmp_.path() + "/", tmp_.path() + "/"},
        {"", "/tmp/"},
        {std::nullopt, "/tmp/"},
        {"-x", work_.path() + "/-x/"},
        {"scripts", work_.path() + "/scripts/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tmpdir.value_or("(unset)"));
        const ScopedEnv tmpdir("TMPDIR", c.tmpdir);
        auto outcome = runner::run("echo \"$0\"", kBash, TimeLimit::starting_now(5));
        ASSERT_TRUE(outcome.has_value()) << outcome.error().error.text();
        ASSERT_TRUE(outcome->stdout.has_value());
        const std::string path(outcome->stdout->view());
        EXPECT_TRUE(std::regex_match(
            path, std::regex(c.expected_directory + "korvel_temp_file_[0-9]+\\.sh")))
            << path;
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
    std::filesystem::current_path(saved_cwd);
}

struct TelemetryCase {
    std::string extension;
    std::optional<std::string> inherited;
    std::string expected;
};

// The variable is forced to 1 only for the exact extension ".ps1", even over an inherited 0; for
// other extensions an inherited value passes through unchanged. "none" means the variable is
// absent.
TEST_F(RunnerTest, OptsOutOfPowershellTelemetryOnlyForPs1) {
    const std::vector<TelemetryCase> cases = {
        {".ps1", std::nullopt, "POWERSHELL_TELEMETRY_OPTOUT=1"},
        {".ps1", "0", "POWERSHELL_TELEMETRY_OPTOUT=1"},
        {".PS1", std::nullopt, "none"},
        {".sh", std::nullopt, "none"},
        {".sh", "0", "POWERSHELL_TELEMETRY_OPTOUT=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension + " " + c.inherited.value_or("(unset)"));
        const ScopedEnv inherited("POWERSHELL_TELEMETRY_OPTOUT", c.inherited);
        const RunOutcome outcome = run_ok("env | grep '^POWERSHELL_TELEMETRY_OPTOUT=' || echo none",
                                          {"bash", {}, c.extension});
        EXPECT_EQ(outcome.stdout, c.expected);
    }
}

// SIGUSR1 is ignored and SIGUSR2 blocked in the test process. Exit code -1 shows the script died
// of each signal, so neither setting reached it; both are restored afterwards.
TEST_F(RunnerTest, StartsTheScriptWithDefaultSignalHandling) {
    // Ignored and blocked signals would otherwise pass through exec to the script.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved_action {};
    ::sigaction(SIGUSR1, &ignore, &saved_action);
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    sigset_t saved_mask;
    ::sigprocmask(SIG_BLOCK, &usr2, &saved_mask);
    const RunOutcome by_usr1 = run_ok("kill -USR1 $$; exit 0");
    const RunOutcome by_usr2 = run_ok("kill -USR2 $$; exit 0");
    ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
    ::sigaction(SIGUSR1, &saved_action, nullptr);
    EXPECT_EQ(by_usr1.exit_code, -1);
    EXPECT_EQ(by_usr2.exit_code, -1);
}

// Both sleeps would run 10 s; the 1 s limit must end the shell and its background child well
// within 5 s, and remove the script file.
TEST_F(RunnerTest, TimeLimitKillsEverythingTheScriptStarted) {
    const std::string script = "echo $$ > " + work_.path() + "/shell; sleep 10 & echo $! > " +
                               work_.path() + "/background; sleep 10";
    const auto start = std::chrono::steady_clock::now();
    auto outcome = runner::run(script, kBash, TimeLimit::starting_now(1));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().error.text(), "Step execution timed out timeout after 1s");
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_TRUE(testing::ended_soon(testing::read_pid(work_.path() + "/shell")));
    EXPECT_TRUE(testing::ended_soon(testing::read_pid(work_.path() + "/background")));
    EXPECT_EQ(tmp_.entries(), std::vector<std::string>{});
}

// Output of 1 MB on stderr and then 20 MB on stdout; exact sizes and contents show that nothing
// was lost or trimmed.
TEST_F(RunnerTest, DrainsLargeOutputOnBothStreamsWhileTheScriptRuns) {
    // A full standard-error pipe would stall the script before it writes standard output.
    const RunOutcome outcome = run_ok(
        "head -c 1000000 /dev/zero | tr '\\0' e >&2; head -c 20000000 /dev/zero | tr '\\0' o");
    ASSERT_TRUE(outcome.stdout.has_value());
    ASSERT_TRUE(outcome.stderr.has_value());
    EXPECT_EQ(outcome.stdout->size(), 20000000U);
    EXPECT_EQ(outcome.stdout->view().find_first_not_of('o'), std::string::npos);
    EXPECT_EQ(outcome.stderr->size(), 1000000U);
    EXPECT_EQ(outcome.stderr->view().find_first_not_of('e'), std::string::npos);
}

// The background sleep inherits both pipes, yet run returns once the shell exits, well before 30
// s, with exit 5 and both lines. It leaves the sleep running, which the test then kills.
TEST_F(RunnerTest, BackgroundProcessKeepingThePipesOpenDoesNotHoldTheStep) {
    const std::string pid_file = work_.path() + "/background";
    const auto start = std::chrono::steady_clock::now();
    const RunOutcome outcome =
        run_ok("echo before; sleep 30 & echo $! > " + pid_file + "; echo after; exit 5");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_EQ(outcome.exit_code, 5);
    EXPECT_EQ(outcome.stdout, "before\nafter");
    const pid_t background = testing::read_pid(pid_file);
    EXPECT_EQ(::kill(background, 0), 0) << "the background process is left alone";
    ::kill(background, SIGKILL);
}

}  // namespace
}  // namespace korvel
