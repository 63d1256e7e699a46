/*
 * For each declared output in turn, finds the first match of its cached compiled pattern in the
 * step's standard output and stores the first capture group's text under the output's name. It
 * then deletes every non-overlapping copy of the whole matched text from that output in place, so
 * each later pattern searches what the earlier ones left. An invalid pattern, an engine error, no
 * match or a first group that took no part fails the whole extraction with an `Execution` error.
 */
#include <string.h>

#include <cstring>

#include "korvel/pattern_cache.hpp"
#include "korvel/step.hpp"

namespace korvel {
namespace {

/// Removes every non-overlapping occurrence of `text`, scanning left to right. The text left
/// is moved down within `haystack`; its part not yet scanned is never written to.
void remove_occurrences(OutputText& haystack, std::string_view text) {
    // An empty text is found at every position, so `at` would never advance; nothing is removed
    // instead.
    if (text.empty()) {
        return;
    }
    char* const begin = haystack.data();
    char* const end = begin + haystack.size();
    char* kept_end = begin;
    const char* at = begin;
    for (;;) {
        const auto* found = static_cast<const char*>(
            ::memmem(at, static_cast<std::size_t>(end - at), text.data(), text.size()));
        const char* const run_end = found != nullptr ? found : end;
        if (kept_end != at) {
            // `kept_end` falls behind `at` only once something was removed, and the two ranges may
            // overlap, hence memmove. For "abXcdX" without "X": "ab" stays, "cd" moves down one to
            // index 2, leaving "abcd".
            std::memmove(kept_end, at, static_cast<std::size_t>(run_end - at));
        }
        kept_end += run_end - at;
        if (found == nullptr) {
            break;
        }
        at = found + text.size();
    }
    haystack.truncate(static_cast<std::size_t>(kept_end - begin));
}

KorvelError execution_error(std::string message) {
    return KorvelError::Execution{std::move(message)};
}

}  // namespace

std::expected<OrderedMap<std::string>, KorvelError> Step::extract_outputs(
    OutputText& stdout_text, const PatternCache& patterns) const {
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
        const std::string_view text = stdout_text;
        captured.insert_or_replace(name,
                                   std::string(text.substr(group_begin, group_end - group_begin)));
        const Span span = found.whole();
        // Copied because `remove_occurrences` rewrites the bytes that `text` views.
        const std::string whole(text.substr(span.begin, span.end - span.begin));
        remove_occurrences(stdout_text, whole);
    }
    return captured;
}

}  // namespace korvel
