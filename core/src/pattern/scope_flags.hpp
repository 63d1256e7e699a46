#pragma once

#include <optional>

namespace korvel::pattern_engine {

/// The inline flags that change how the translation itself reads or rewrites a pattern (PCRE2
/// applies the others on its own).
struct ScopeFlags {
    /// x: blanks and comments are dropped, inside brackets too.
    bool extended = false;
    /// i: property classes take their case-folded meaning.
    bool caseless = false;
};

/// What a flag group such as (?i-x) sets or clears; an unset member leaves that flag as it was.
struct ScopeFlagChanges {
    std::optional<bool> extended;
    std::optional<bool> caseless;

    /// `flags` with these changes made.
    [[nodiscard]] ScopeFlags applied_to(ScopeFlags flags) const {
        return {extended.value_or(flags.extended), caseless.value_or(flags.caseless)};
    }
};

}  // namespace korvel::pattern_engine
