#include "korvel/step.hpp"
#include "step/placeholder.hpp"

namespace korvel {
namespace {

/// A placeholder and the text that replaces it.
struct Substitution {
    Placeholder placeholder;
    const std::string* value;
};

std::unexpected<KorvelError> too_large() {
    return std::unexpected(KorvelError(
        KorvelError::Runner{"Script exceeds the limit of " + std::to_string(Step::script_limit) +
                            " bytes once its inputs are substituted"}));
}

}  // namespace

std::expected<std::string, KorvelError> Step::build_script(
    const OrderedMap<std::string>& resolved_inputs) const {
    if (script.empty() || resolved_inputs.empty()) {
        return script;
    }
    const auto placeholders = find_placeholders(script);
    if (!placeholders) {
        return std::unexpected(KorvelError(
            KorvelError::Runner{"Placeholders could not be found: " + placeholders.error()}));
    }
    std::vector<Substitution> substitutions;
    // The size is known before anything is built, so a script past the bound costs nothing.
    std::size_t size = script.size();
    for (const Placeholder& placeholder : *placeholders) {
        const std::string* value = resolved_inputs.find(std::string(placeholder.input_name));
        if (value == nullptr) {
            continue;  // an undeclared input keeps its placeholder as written
        }
        size = size - (placeholder.end - placeholder.begin) + value->size();
        if (size > script_limit) {
            return too_large();
        }
        substitutions.push_back({placeholder, value});
    }
    std::string built;
    built.reserve(size);
    std::size_t copied_up_to = 0;
    for (const auto& [placeholder, value] : substitutions) {
        built.append(script, copied_up_to, placeholder.begin - copied_up_to);
        built += *value;
        copied_up_to = placeholder.end;
    }
    built.append(script, copied_up_to);
    return built;
}

}  // namespace korvel
