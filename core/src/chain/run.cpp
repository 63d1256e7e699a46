#include "chain/step_loop.hpp"
#include "korvel/chain.hpp"
#include "korvel/data_type.hpp"
#include "korvel/interrupt.hpp"
#include "korvel/time_limit.hpp"

namespace korvel {

namespace {

struct RunState {
    OutputTable outputs;
    OrderedMap<StepResult> step_results;
    std::vector<KorvelError> errors;
    // Steps often share output patterns; each distinct one is compiled once per run.
    PatternCache patterns;
};

std::expected<OrderedMap<std::string>, KorvelError> resolve_inputs(const Chain& chain,
                                                                   const Step& step,
                                                                   const std::string& step_key,
                                                                   const OutputTable& outputs) {
    OrderedMap<std::string> resolved;
    for (const auto& [input_name, input] : step.inputs) {
        auto value = resolve_input(chain, input_name, input, step_key, outputs);
        if (!value) {
            return std::unexpected(std::move(value.error()));
        }
        resolved.insert_or_replace(input_name, std::move(*value));
    }
    return resolved;
}

/// Runs the step under `key`; returns false when the chain must stop after it.
bool run_step(const Chain& chain, const std::string& key, const Step& step,
              MonotonicClock::time_point start, RunState& state, RunObserver& observer) {
    auto budget = remaining_budget(chain.timeout, MonotonicClock::now() - start, key);
    if (!budget) {
        state.errors.push_back(std::move(budget.error()));
        return false;
    }
    auto inputs = resolve_inputs(chain, step, key, state.outputs);
    if (!inputs) {
        state.errors.push_back(std::move(inputs.error()));
        return false;
    }
    auto interpreter = chain.lookup_interpreter(step, key);
    if (!interpreter) {
        state.errors.push_back(std::move(interpreter.error()));
        return false;
    }
    observer.step_started(key, step);
    StepResult result = step.run(*inputs, *budget, interpreter->get(), state.patterns, observer);
    observer.step_finished(key, result);
    auto processed = process_step_result(key, result, state.outputs);
    if (!processed) {
        state.errors.push_back(std::move(processed.error()));
    }
    state.step_results.insert_or_replace(key, std::move(result));
    return processed.has_value();
}

}  // namespace

std::pair<OrderedMap<std::string>, std::vector<KorvelError>> serialize_parameters(
    const Chain& chain) {
    OrderedMap<std::string> texts;
    for (const auto& [parameter, declared] : chain.parameters) {
        auto text = to_string_value(declared.type, declared.value);
        if (!text) {
            return {OrderedMap<std::string>{}, {std::move(text.error())}};
        }
        texts.insert_or_replace(parameter, std::move(*text));
    }
    return {std::move(texts), {}};
}

ChainResult Chain::run(RunObserver& observer) const {
    const auto start = MonotonicClock::now();
    RunState state;
    for (const auto& [key, step] : steps) {
        // An interrupted run stops between steps; the command line reports the signal.
        if (interrupt::pending_signal() || !run_step(*this, key, step, start, state, observer)) {
            break;
        }
    }
    auto [results_found, result_errors] = collect_chain_results(*this, state.outputs);
    state.errors.insert(state.errors.end(), result_errors.begin(), result_errors.end());
    auto [parameter_texts, parameter_errors] = serialize_parameters(*this);
    state.errors.insert(state.errors.end(), parameter_errors.begin(), parameter_errors.end());

    ChainResult result;
    result.name = name;
    result.duration_ms = elapsed_ms(start);
    result.parameters = std::move(parameter_texts);
    result.steps = std::move(state.step_results);
    result.results = std::move(results_found);
    result.errors = std::move(state.errors);
    return result;
}

}  // namespace korvel
