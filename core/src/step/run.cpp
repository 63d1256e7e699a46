#include "elapsed.hpp"
#include "korvel/runner.hpp"
#include "korvel/step.hpp"
#include "korvel/utf8.hpp"

namespace korvel {
namespace {

/// The tighter of the step's own limit and the chain's remaining budget; 0 means neither set
/// one, which the runner turns into its default.
std::uint64_t combined_time_limit(std::uint64_t step_limit, std::uint64_t chain_budget) {
    if (step_limit == 0 || chain_budget == 0) {
        return step_limit == 0 ? chain_budget : step_limit;
    }
    return std::min(step_limit, chain_budget);
}

}  // namespace

StepResult Step::run(const OrderedMap<std::string>& resolved_inputs, std::uint64_t chain_budget,
                     const Interpreter& interpreter) const {
    const std::string built = build_script(resolved_inputs);
    const auto start = MonotonicClock::now();
    auto outcome = runner::run(built, interpreter, combined_time_limit(timeout, chain_budget));

    StepResult result;
    result.name = name;
    result.duration_ms = elapsed_ms(start);
    result.inputs = resolved_inputs;
    if (!outcome) {
        result.exit_code = 1;
        result.error = std::move(outcome.error());
        return result;
    }
    std::string kept = outcome->stdout.value_or(std::string());
    auto captured = extract_outputs(kept);
    if (captured) {
        result.outputs = std::move(*captured);
    } else {
        result.error = std::move(captured.error());
    }
    result.exit_code = outcome->exit_code;
    if (std::string trimmed(utf8::trim_white_space(kept)); !trimmed.empty()) {
        result.stdout_text = std::move(trimmed);
    }
    result.stderr_text = std::move(outcome->stderr);
    return result;
}

}  // namespace korvel
