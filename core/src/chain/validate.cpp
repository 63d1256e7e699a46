/*
 * Checks a chain without running it. It walks the steps in order, keeping the set of outputs
 * declared by steps already passed, so an input reference is accepted only when it names a
 * parameter or such an output. Each step's own `problems` are then checked, and last the chain's
 * declared results. Problems come in file order, each with the path of keys to it. The walk
 * returns as soon as `limit` problems are found; `validate` asks for one and fails with it.
 */
#include <unordered_set>

#include "korvel/chain.hpp"
#include "korvel/interrupt.hpp"

namespace korvel {
namespace {

// The same "steps.{step}.outputs.{output}" form under which a run files captured outputs, so a
// reference accepted here is the key the run will look up.
std::string output_reference(const std::string& step_key, const std::string& output) {
    return "steps." + step_key + ".outputs." + output;
}

/// Whether `reference` names an output declared by a step after position `step_index`.
bool names_later_output(const Chain& chain, std::size_t step_index, const std::string& reference) {
    // `index++ <= step_index` skips the current step and all before it. With `step_index` 1, steps
    // 0 and 1 are passed over and the search starts at step 2.
    std::size_t index = 0;
    for (const auto& [key, step] : chain.steps) {
        if (index++ <= step_index) {
            continue;
        }
        for (const auto& [output, declared] : step.outputs) {
            if (output_reference(key, output) == reference) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::expected<void, KorvelError> Chain::validate() const {
    std::vector<ChainProblem> found = problems(1);
    if (!found.empty()) {
        return std::unexpected(std::move(found.front().error));
    }
    return {};
}

std::vector<ChainProblem> Chain::problems(std::size_t limit) const {
    std::vector<ChainProblem> found;
    // `add` returns true once `limit` is reached; every caller then returns immediately.
    auto add = [&](KorvelError error, std::vector<std::string> where) {
        found.push_back({std::move(error), std::move(where)});
        return found.size() >= limit;
    };
    std::unordered_set<std::string> parameter_references;
    for (const auto& [parameter, declared] : parameters) {
        parameter_references.insert("parameters." + parameter);
    }
    std::unordered_set<std::string> known_outputs;
    // Counting outputs first lets the set reserve once instead of rehashing as outputs are added.
    std::size_t output_count = 0;
    for (const auto& [key, step] : steps) {
        output_count += step.outputs.size();
    }
    known_outputs.reserve(output_count);
    PatternCache patterns;

    std::size_t step_index = 0;
    for (const auto& [key, step] : steps) {
        // Checking thousands of steps takes a while; a stop signal ends it, not the run.
        if (const auto signal = interrupt::pending_signal()) {
            add(KorvelError::Runner{"Interrupted by signal " + interrupt::signal_name(*signal)}, {});
            return found;
        }
        for (const auto& [input, declared] : step.inputs) {
            // Inline inputs reference nothing; their values are checked elsewhere.
            const auto* ref = std::get_if<Input::Ref>(&declared.form);
            if (ref == nullptr || parameter_references.contains(ref->ref) ||
                known_outputs.contains(ref->ref)) {
                continue;
            }
            std::vector<std::string> where{"steps", key, "inputs", input};
            // A reference to an output declared later gets a specific `Validation` message; any
            // other unknown name gets `UnresolvedReference`.
            const bool full =
                names_later_output(*this, step_index, ref->ref)
                    ? add(KorvelError::Validation{"Input '" + input + "' in step '" + key +
                                                  "' references '" + ref->ref +
                                                  "', which is a future step output"},
                          std::move(where))
                    : add(KorvelError::UnresolvedReference{ref->ref, "step '" + key + "'"},
                          std::move(where));
            if (full) {
                return found;
            }
        }
        // Only the room left under `limit` is offered to the step, and its paths are prefixed with
        // "steps", key so they lead from the chain's root.
        for (StepProblem& problem : step.problems(key, patterns, limit - found.size())) {
            problem.where.insert(problem.where.begin(), {"steps", key});
            if (add(std::move(problem.error), std::move(problem.where))) {
                return found;
            }
        }
        // This step's outputs become known only after its inputs are checked, so a step naming its
        // own output gets `UnresolvedReference`: `names_later_output` also skips the current step.
        for (const auto& [output, declared] : step.outputs) {
            known_outputs.insert(output_reference(key, output));
        }
        ++step_index;
    }
    // By now every step's outputs are known, so a result may name any step's output.
    for (const auto& [result, declared] : results) {
        if (!known_outputs.contains(declared.ref) &&
            add(KorvelError::UnresolvedReference{declared.ref, "chain result '" + result + "'"},
                {"results", result})) {
            return found;
        }
    }
    return found;
}

}  // namespace korvel
