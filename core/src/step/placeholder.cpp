#include "step/placeholder.hpp"

#include "korvel/pattern.hpp"

namespace korvel {
namespace {

const Pattern& placeholder_pattern() {
    static const Pattern pattern = *Pattern::compile(R"(\{\{\s*inputs\.(\w+)\s*\}\})");
    return pattern;
}

}  // namespace

std::vector<Placeholder> find_placeholders(std::string_view script) {
    std::vector<Placeholder> placeholders;
    // The placeholder pattern cannot backtrack far enough to reach the matching limits.
    const auto matches = placeholder_pattern().find_all(script);
    if (!matches) {
        return placeholders;
    }
    for (const Match& match : *matches) {
        const Span whole = match.whole();
        const Span name = *match.groups[1];
        placeholders.push_back(
            {whole.begin, whole.end, script.substr(name.begin, name.end - name.begin)});
    }
    return placeholders;
}

}  // namespace korvel
