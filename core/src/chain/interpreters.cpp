#include <utility>

#include "korvel/chain.hpp"

namespace korvel {

Chain Chain::from(ChainHelper helper) {
    OrderedMap<Interpreter> interpreters;
    for (auto& [name, interpreter] : default_interpreters()) {
        interpreters.insert_or_replace(std::move(name), std::move(interpreter));
    }
    for (const auto& [name, interpreter] : helper.interpreters) {
        interpreters.insert_or_replace(name, interpreter);
    }
    return Chain{
        .name = std::move(helper.name),
        .timeout = helper.timeout,
        .interpreters = std::move(interpreters),
        .parameters = std::move(helper.parameters),
        .steps = std::move(helper.steps),
        .results = std::move(helper.results),
    };
}

std::expected<std::reference_wrapper<const Interpreter>, KorvelError> Chain::lookup_interpreter(
    const Step& step, const std::string& step_key) const {
    const Interpreter* interpreter = interpreters.find(step.type);
    if (interpreter == nullptr) {
        return std::unexpected(KorvelError::Validation{"Unknown interpreter '" + step.type +
                                                       "' in step '" + step_key + "'"});
    }
    return std::cref(*interpreter);
}

}  // namespace korvel
