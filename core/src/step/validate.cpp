/*
 * Checks a step's definition: every placeholder in the script names a declared input, every
 * declared input is used, and every output pattern is non-empty and compiles. problems collects up
 * to `limit` findings, each with the key path it concerns, checking in that order. validate asks
 * for one finding and returns its error. Messages name the step by its name when set, else by its
 * key.
 */
#include <unordered_set>

#include "korvel/step.hpp"
#include "korvel/utf8.hpp"
#include "step/placeholder.hpp"

namespace korvel {
std::expected<void, KorvelError> Step::validate(const std::string& key,
                                                const PatternCache& patterns) const {
    // A limit of 1 stops at the first finding, so the error returned is the first in check order:
    // script, then inputs, then outputs.
    std::vector<StepProblem> found = problems(key, patterns, 1);
    if (!found.empty()) {
        return std::unexpected(std::move(found.front().error));
    }
    return {};
}

std::vector<StepProblem> Step::problems(const std::string& key, const PatternCache& patterns,
                                        std::size_t limit) const {
    const std::string& shown = name ? *name : key;
    std::vector<StepProblem> found;
    // Returns true once the limit is reached so each check can return at once; a limit of 0 also
    // stops after the first finding, since size 1 >= 0.
    auto add = [&](std::vector<std::string> where, std::string message) {
        found.push_back({KorvelError::Validation{std::move(message)}, std::move(where)});
        return found.size() >= limit;
    };

    const auto placeholders = find_placeholders(script);
    // Without the placeholder list every input would look unused, so no further check runs.
    if (!placeholders) {
        add({"script"}, "Step '" + shown + "' script could not be searched for placeholders: " +
                            placeholders.error());
        return found;
    }
    std::unordered_set<std::string> used;
    for (const Placeholder& placeholder : *placeholders) {
        std::string input(placeholder.input_name);
        // add is reached only for an undeclared name not yet seen, so a name used twice is
        // reported once.
        if (!inputs.contains(input) && !used.contains(input) &&
            add({"script"}, "Step '" + shown + "' script references input '" + input +
                                "' that is not declared")) {
            return found;
        }
        used.insert(std::move(input));
    }
    // Inputs are checked in the map's order, each finding pointing at ["inputs", name].
    for (const auto& [input, declared] : inputs) {
        if (!used.contains(input) &&
            add({"inputs", input}, "Step '" + shown + "' has input '" + input +
                                       "' that is declared but never used in the script")) {
            return found;
        }
    }
    for (const auto& [output, declared] : outputs) {
        // A pattern of only white space counts as empty and is never compiled.
        if (utf8::trim_white_space(declared.pattern).empty()) {
            if (add({"outputs", output, "pattern"},
                    "Output '" + output + "' in step '" + shown + "' has empty capture pattern")) {
                return found;
            }
        } else if (const auto& compiled = patterns.compiled(declared.pattern);
                   !compiled && add({"outputs", output, "pattern"},
                                    "Output '" + output + "' in step '" + shown +
                                        "' has invalid regex pattern '" + declared.pattern +
                                        "': " + compiled.error())) {
            return found;
        }
    }
    return found;
}

}  // namespace korvel
