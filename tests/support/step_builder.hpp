#pragma once

#include <string>
#include <utility>
#include <vector>

#include "korvel/step.hpp"

// Header only: the unit tests that use it link korvel_core, the benchmarks need none of it.
namespace korvel::testing {

/// A bash step running `script`, with the outputs `declared` and the `inputs` given, in order.
/// Tests that need more (a name, another type) set it on the result.
inline Step bash_step(std::string script, OrderedMap<Output> declared = {},
                      std::vector<std::pair<std::string, Input>> inputs = {}) {
    Step step;
    step.type = "bash";
    step.script = std::move(script);
    step.outputs = std::move(declared);
    for (auto& [name, input] : inputs) {
        step.inputs.insert_or_replace(name, std::move(input));
    }
    return step;
}

}  // namespace korvel::testing
