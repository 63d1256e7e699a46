/*
 * Collects what a run of a chain would fail on only when it reaches it, each as a ChainProblem
 * made of an error and the key path it belongs to. Parameters are checked first, then each step's
 * interpreter and inline inputs. Every failure is appended, and none stops the search.
 */
#include "check/run_time_problems.hpp"

#include <string_view>

#include "korvel/data_type.hpp"
#include "suggestion.hpp"

namespace korvel::check {
namespace {

// Adds a problem when `step.type` names no declared interpreter, with a spelling hint drawn from
// all declared interpreter names.
void check_interpreter(const Chain& chain, const std::string& key, const Step& step,
                       std::vector<ChainProblem>& found) {
    const auto interpreter = chain.lookup_interpreter(step, key);
    if (interpreter) {
        return;
    }
    std::vector<std::string_view> names;
    for (const auto& [name, declared] : chain.interpreters) {
        names.push_back(name);
    }
    // The lookup's error is read as a Validation message, and the hint is appended to it.
    std::string message = interpreter.error().as<KorvelError::Validation>().message;
    if (const auto suggestion = closest_spelling(step.type, names)) {
        message += "; did you mean '" + std::string(*suggestion) + "'?";
    }
    // The path steps/KEY/type lets the report point at the step's `type` key.
    found.push_back({KorvelError::Validation{std::move(message)}, {"steps", key, "type"}});
}

void check_inline_inputs(const std::string& key, const Step& step,
                         std::vector<ChainProblem>& found) {
    for (const auto& [name, input] : step.inputs) {
        // Only the Inline form is converted here; any other form is skipped.
        const auto* inline_value = std::get_if<Input::Inline>(&input.form);
        if (inline_value == nullptr) {
            continue;
        }
        if (auto text = to_string_value(inline_value->type, inline_value->value); !text) {
            found.push_back({KorvelError::Execution{"Input '" + name + "' in step '" + key +
                                                    "': " + text.error().text()},
                             {"steps", key, "inputs", name}});
        }
    }
}

}  // namespace

std::vector<ChainProblem> run_time_problems(const Chain& chain) {
    std::vector<ChainProblem> found;
    for (const auto& [name, parameter] : chain.parameters) {
        // A value that does not convert to its declared type becomes an Execution error at
        // parameters/NAME.
        if (auto text = to_string_value(parameter.type, parameter.value); !text) {
            found.push_back(
                {KorvelError::Execution{"Parameter '" + name + "': " + text.error().text()},
                 {"parameters", name}});
        }
    }
    for (const auto& [key, step] : chain.steps) {
        check_interpreter(chain, key, step, found);
        check_inline_inputs(key, step, found);
    }
    return found;
}

}  // namespace korvel::check
