#include <signal.h>

#include <algorithm>
#include <chrono>

#include "korvel/interrupt.hpp"
#include "korvel/runner.hpp"
#include "runner/child_process.hpp"
#include "runner/descendants.hpp"
#include "runner/output_collector.hpp"
#include "runner/temp_script.hpp"
#include "runner/terminal.hpp"

namespace korvel::runner {
namespace {

/// Past this a limit is the same as none; it keeps the deadline within the clock's range.
constexpr std::uint64_t kLongestLimitSecs = 100ULL * 365 * 86400;

std::vector<std::string> child_arguments(const Interpreter& interpreter, const std::string& path) {
    std::vector<std::string> argv;
    argv.reserve(interpreter.args.size() + 2);
    argv.push_back(interpreter.command);
    argv.insert(argv.end(), interpreter.args.begin(), interpreter.args.end());
    argv.push_back(path);
    return argv;
}

std::vector<std::string> extra_environment(const Interpreter& interpreter) {
    if (interpreter.extension == ".ps1") {
        return {"POWERSHELL_TELEMETRY_OPTOUT=1"};
    }
    return {};
}

std::expected<void, KorvelError> check_request(const std::string& script,
                                               const Interpreter& interpreter) {
    if (script.empty()) {
        return std::unexpected(KorvelError::Runner{"Script cannot be empty"});
    }
    if (interpreter.command.empty() || interpreter.extension.empty()) {
        return std::unexpected(KorvelError::Runner{"Interpreter has invalid configuration"});
    }
    return {};
}

RunFailure failure(KorvelError error) { return RunFailure{std::move(error), {}, {}}; }

/// The time limit's failure, with what the script had written until then.
RunFailure timed_out(CollectedOutput collected, std::uint64_t limit_secs) {
    RunOutcome partial = process_result({}, std::move(collected.stdout_bytes),
                                        std::move(collected.stderr_bytes));
    return RunFailure{KorvelError::Timeout{"Step execution timed out", limit_secs},
                      std::move(partial.stdout), std::move(partial.stderr)};
}

/// The outcome, unless the user's Ctrl-C ended the step: a terminal lent to the step sends it
/// to the step's group alone, so korvel learns of it only from how the step ended. Then what is
/// left of the group goes too, as on any stop signal. Without the terminal the Ctrl-C reaches
/// korvel itself, and a step ended by SIGINT is one that got it from elsewhere (often itself).
std::expected<RunOutcome, RunFailure> finish(ChildProcess& child, CollectedOutput collected,
                                             bool terminal_lent) {
    if (terminal_lent && collected.exit.signal == SIGINT) {
        interrupt::record_signal(SIGINT);
        child.kill_group_and_reap();
        kill_descendants();
        return std::unexpected(failure(interrupted_error(SIGINT)));
    }
    child.reap();
    return process_result(collected.exit, std::move(collected.stdout_bytes),
                          std::move(collected.stderr_bytes));
}

}  // namespace

std::expected<RunOutcome, RunFailure> run(const std::string& script,
                                          const Interpreter& interpreter,
                                          std::uint64_t timeout_secs, RunObserver& observer) {
    if (auto valid = check_request(script, interpreter); !valid) {
        return std::unexpected(failure(std::move(valid.error())));
    }
    const std::uint64_t limit_secs = timeout_secs == 0 ? kDefaultTimeoutSecs : timeout_secs;
    if (const auto signal = interrupt::pending_signal()) {
        return std::unexpected(failure(interrupted_error(*signal)));
    }
    // Declared first, so the file is deleted last: after the child is reaped and pipes closed.
    auto temp = write_temp_script(script, interpreter.extension);
    if (!temp) {
        // A signal that cut the writing short is reported as the interruption it is.
        const auto signal = interrupt::pending_signal();
        return std::unexpected(
            failure(signal ? interrupted_error(*signal) : std::move(temp.error())));
    }
    if (const auto signal = interrupt::pending_signal()) {
        return std::unexpected(failure(interrupted_error(*signal)));
    }
    // What earlier steps left running is theirs; a failure of this step ends only its own.
    const std::vector<ProcessId> earlier = living_children();
    TerminalHandoff terminal;
    auto child = spawn_child(child_arguments(interpreter, temp->path),
                             extra_environment(interpreter), terminal.lends());
    if (!child) {
        return std::unexpected(failure(KorvelError::Runner{
            "Failed to start command: " + describe_system_error(child.error())}));
    }
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(std::min(limit_secs, kLongestLimitSecs));
    auto collected = collect_output(*child, terminal, deadline, kOutputLimit, observer);
    if (!collected) {
        // A stop signal ends everything korvel started; other failures what this step started.
        kill_descendants(interrupt::pending_signal() ? std::vector<ProcessId>{} : earlier);
        return std::unexpected(failure(std::move(collected.error())));
    }
    if (collected->timed_out) {
        kill_descendants(earlier);
        return std::unexpected(timed_out(std::move(*collected), limit_secs));
    }
    auto outcome = finish(child->process, std::move(*collected), terminal.lends());
    reap_orphans();
    return outcome;
}

}  // namespace korvel::runner
