/*
 * Runs one step. It builds the script from the resolved inputs and hands it to the runner under
 * the tighter of the step's timeout and the chain's remaining budget. It then captures the
 * declared outputs from stdout and records the duration, exit code and both streams in a
 * StepResult. A failure to build or to run sets exit code 1 and an error. The three-argument
 * overload gives each call its own PatternCache.
 */
#include "elapsed.hpp"
#include "korvel/runner.hpp"
#include "korvel/step.hpp"
#include "korvel/utf8.hpp"
#include "step/time_limit.hpp"

namespace korvel {

StepResult Step::run(const OrderedMap<std::string>& resolved_inputs, std::uint64_t chain_budget,
                     const Interpreter& interpreter) const {
    // This cache lives only for this call, so nothing compiled during capture is kept for later
    // runs.
    PatternCache patterns;
    return run(resolved_inputs, chain_budget, interpreter, patterns);
}

StepResult Step::run(const OrderedMap<std::string>& resolved_inputs, std::uint64_t chain_budget,
                     const Interpreter& interpreter, PatternCache& patterns,
                     RunObserver& observer) const {
    StepResult result;
    result.name = name;
    result.inputs = resolved_inputs;
    const auto built = build_script(resolved_inputs);
    // A script that cannot be built is never started, so duration_ms keeps its default.
    if (!built) {
        result.exit_code = 1;
        result.error = built.error();
        return result;
    }
    const auto start = MonotonicClock::now();
    // With a step timeout of 30 and 10 seconds of chain budget left, the limit is 10; 0 from both
    // passes 0 on for the runner's default.
    auto outcome = runner::run(*built, interpreter, combined_time_limit(timeout, chain_budget),
                               observer);
    // Only the runner is timed, so building the script is not counted.
    result.duration_ms = elapsed_ms(start);
    if (!outcome) {
        result.exit_code = 1;
        result.error = std::move(outcome.error().error);
        // A step stopped at its time limit keeps what it printed: often why it hung.
        result.stdout_text = std::move(outcome.error().stdout);
        result.stderr_text = std::move(outcome.error().stderr);
        return result;
    }
    OutputText kept = std::move(outcome->stdout).value_or(OutputText());
    auto captured = extract_outputs(kept, patterns);
    if (captured) {
        result.outputs = std::move(*captured);
    } else {
        result.error = std::move(captured.error());
    }
    result.exit_code = outcome->exit_code;
    // Output is often large: what capturing left is trimmed where it lies and moved.
    utf8::trim_white_space_in_place(kept);
    // Output that is only white space leaves stdout_text unset.
    if (!kept.empty()) {
        result.stdout_text = std::move(kept);
    }
    result.stderr_text = std::move(outcome->stderr);
    return result;
}

}  // namespace korvel
