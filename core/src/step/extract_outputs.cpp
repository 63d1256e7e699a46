#include "korvel/pattern_cache.hpp"
#include "korvel/step.hpp"

namespace korvel {
namespace {

/// Removes every non-overlapping occurrence of `text`, scanning left to right.
void remove_occurrences(std::string& haystack, std::string_view text) {
    if (text.empty()) {
        return;
    }
    std::string kept;
    kept.reserve(haystack.size());
    std::size_t at = 0;
    for (std::size_t found = haystack.find(text); found != std::string::npos;
         found = haystack.find(text, at)) {
        kept.append(haystack, at, found - at);
        at = found + text.size();
    }
    kept.append(haystack, at);
    haystack = std::move(kept);
}

KorvelError execution_error(std::string message) {
    return KorvelError::Execution{std::move(message)};
}

}  // namespace

std::expected<OrderedMap<std::string>, KorvelError> Step::extract_outputs(
    std::string& stdout_text) const {
    PatternCache patterns;
    return extract_outputs(stdout_text, patterns);
}

std::expected<OrderedMap<std::string>, KorvelError> Step::extract_outputs(
    std::string& stdout_text, PatternCache& patterns) const {
    OrderedMap<std::string> captured;
    for (const auto& [name, output] : outputs) {
        const auto& pattern = patterns.compiled(output.pattern);
        if (!pattern) {
            return std::unexpected(
                execution_error("Invalid regex for output '" + name + "': " + pattern.error()));
        }
        auto match = pattern->find(stdout_text);
        if (!match) {
            // The engine's text already begins with the pattern it names.
            return std::unexpected(execution_error("Output '" + name + "' " + match.error()));
        }
        if (!*match) {
            return std::unexpected(execution_error("Output '" + name + "' pattern '" +
                                                   output.pattern + "' did not match stdout"));
        }
        const Match& found = **match;
        // A first group that took no part in the match captured nothing either.
        if (pattern->capture_count() == 0 || !found.groups[1]) {
            return std::unexpected(execution_error("Output '" + name + "' regex '" +
                                                   output.pattern + "' did not capture a group"));
        }
        const auto [group_begin, group_end] = *found.groups[1];
        captured.insert_or_replace(name, stdout_text.substr(group_begin, group_end - group_begin));
        const Span span = found.whole();
        const std::string whole = stdout_text.substr(span.begin, span.end - span.begin);
        remove_occurrences(stdout_text, whole);
    }
    return captured;
}

}  // namespace korvel
