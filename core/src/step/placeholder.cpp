#include "step/placeholder.hpp"

#include "korvel/pattern.hpp"

namespace korvel {
namespace {

const Pattern& placeholder_pattern() {
    static const Pattern pattern = *Pattern::compile(R"(\{\{\s*inputs\.(\w+)\s*\}\})");
    return pattern;
}

}  // namespace

std::optional<Placeholder> find_placeholder(std::string_view script, std::size_t from) {
    // The placeholder pattern cannot backtrack far enough to reach the matching limits, so
    // a failed search only means there is no further placeholder.
    auto match = placeholder_pattern().find(script, from);
    if (!match || !*match) {
        return std::nullopt;
    }
    const auto [name_begin, name_end] = *(*match)->groups[1];
    return Placeholder{(*match)->begin, (*match)->end,
                       script.substr(name_begin, name_end - name_begin)};
}

}  // namespace korvel
