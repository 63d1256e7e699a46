#include "korvel/step.hpp"
#include "step/placeholder.hpp"

namespace korvel {

std::string Step::build_script(const OrderedMap<std::string>& resolved_inputs) const {
    if (script.empty() || resolved_inputs.empty()) {
        return script;
    }
    std::string built;
    built.reserve(script.size());
    std::size_t copied_up_to = 0;
    for (const Placeholder& placeholder : find_placeholders(script)) {
        const std::string* value = resolved_inputs.find(std::string(placeholder.input_name));
        if (value == nullptr) {
            continue;  // an undeclared input keeps its placeholder as written
        }
        built.append(script, copied_up_to, placeholder.begin - copied_up_to);
        built += *value;
        copied_up_to = placeholder.end;
    }
    built.append(script, copied_up_to);
    return built;
}

}  // namespace korvel
