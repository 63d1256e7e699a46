#include <unordered_set>

#include "korvel/step.hpp"
#include "korvel/utf8.hpp"
#include "step/placeholder.hpp"

namespace korvel {
namespace {

std::unexpected<KorvelError> invalid(std::string message) {
    return std::unexpected(KorvelError(KorvelError::Validation{std::move(message)}));
}

}  // namespace

std::expected<void, KorvelError> Step::validate(const std::string& key) const {
    PatternCache patterns;
    return validate(key, patterns);
}

std::expected<void, KorvelError> Step::validate(const std::string& key,
                                                PatternCache& patterns) const {
    const std::string& shown = name ? *name : key;

    const auto placeholders = find_placeholders(script);
    if (!placeholders) {
        return invalid("Step '" + shown +
                       "' script could not be searched for placeholders: " + placeholders.error());
    }
    std::unordered_set<std::string> used;
    for (const Placeholder& placeholder : *placeholders) {
        const std::string input(placeholder.input_name);
        if (!inputs.contains(input)) {
            return invalid("Step '" + shown + "' script references input '" + input +
                           "' that is not declared");
        }
        used.insert(input);
    }
    for (const auto& [input, declared] : inputs) {
        if (!used.contains(input)) {
            return invalid("Step '" + shown + "' has input '" + input +
                           "' that is declared but never used in the script");
        }
    }
    for (const auto& [output, declared] : outputs) {
        if (utf8::trim_white_space(declared.pattern).empty()) {
            return invalid("Output '" + output + "' in step '" + shown +
                           "' has empty capture pattern");
        }
        if (const auto& compiled = patterns.compiled(declared.pattern); !compiled) {
            return invalid("Output '" + output + "' in step '" + shown +
                           "' has invalid regex pattern '" + declared.pattern +
                           "': " + compiled.error());
        }
    }
    return {};
}

}  // namespace korvel
