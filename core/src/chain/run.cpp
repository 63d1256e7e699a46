/*
 * Runs the steps in declaration order, all of them sharing one `RunState`. Outputs captured by
 * each step feed the inputs of later ones, and the first failure or a pending stop signal ends the
 * loop. After the loop, declared results and parameter texts are gathered whether or not every
 * step ran, and their errors are appended. `run` reports every failure only through the
 * `ChainResult` errors it returns.
 */
#include "chain/time_budget.hpp"
#include "elapsed.hpp"
#include "korvel/chain.hpp"
#include "korvel/interrupt.hpp"

namespace korvel {

struct Chain::RunState {
    OutputTable outputs;
    OrderedMap<StepResult> step_results;
    std::vector<KorvelError> errors;
    // Steps often share output patterns; each distinct one is compiled once per run.
    PatternCache patterns;
};

std::expected<OrderedMap<std::string>, KorvelError> Chain::resolve_inputs(
    const Step& step, const std::string& step_key, const OutputTable& outputs) const {
    OrderedMap<std::string> resolved;
    // Inputs resolve in declaration order; the first that fails is returned and later inputs are
    // not tried.
    for (const auto& [input_name, input] : step.inputs) {
        auto value = resolve_input(input_name, input, step_key, outputs);
        if (!value) {
            return std::unexpected(std::move(value.error()));
        }
        resolved.insert_or_replace(input_name, std::move(*value));
    }
    return resolved;
}

/// Runs the step under `key`; returns false when the chain must stop after it.
bool Chain::run_step(const std::string& key, const Step& step, MonotonicClock::time_point start,
                     RunState& state, RunObserver& observer) const {
    // The budget is measured from the chain's start, so earlier steps use it up. For example, a
    // 10-second chain timeout with 7.9 s elapsed floors to 7, leaving 3 seconds for this step.
    auto budget = remaining_budget(timeout, MonotonicClock::now() - start, key);
    if (!budget) {
        state.errors.push_back(std::move(budget.error()));
        return false;
    }
    auto inputs = resolve_inputs(step, key, state.outputs);
    if (!inputs) {
        state.errors.push_back(std::move(inputs.error()));
        return false;
    }
    auto interpreter = lookup_interpreter(step, key);
    if (!interpreter) {
        state.errors.push_back(std::move(interpreter.error()));
        return false;
    }
    // The observer hears of a step only after its budget, inputs and interpreter are found. A step
    // that fails one of those checks appears neither in observer calls nor in `step_results`.
    observer.step_started(key, step);
    StepResult result = step.run(*inputs, *budget, interpreter->get(), state.patterns, observer);
    observer.step_finished(key, result);
    auto processed = process_step_result(key, result, state.outputs);
    if (!processed) {
        state.errors.push_back(std::move(processed.error()));
    }
    // A step that started is recorded even when it failed, so the result shows its output and
    // error.
    state.step_results.insert_or_replace(key, std::move(result));
    return processed.has_value();
}

ChainResult Chain::run(RunObserver& observer) const {
    const auto start = MonotonicClock::now();
    RunState state;
    for (const auto& [key, step] : steps) {
        // An interrupted run stops between steps; the command line reports the signal.
        if (interrupt::pending_signal() || !run_step(key, step, start, state, observer)) {
            break;
        }
    }
    // This runs even after an early stop; results naming outputs of steps that never ran come back
    // as `UnresolvedReference` errors.
    auto [results_found, result_errors] = collect_chain_results(state.outputs);
    state.errors.insert(state.errors.end(), result_errors.begin(), result_errors.end());
    auto [parameter_texts, parameter_errors] = serialize_parameters();
    state.errors.insert(state.errors.end(), parameter_errors.begin(), parameter_errors.end());

    ChainResult result;
    result.name = name;
    // The duration is taken after results and parameters are gathered, so it includes that work.
    result.duration_ms = elapsed_ms(start);
    result.parameters = std::move(parameter_texts);
    result.steps = std::move(state.step_results);
    result.results = std::move(results_found);
    result.errors = std::move(state.errors);
    return result;
}

}  // namespace korvel
