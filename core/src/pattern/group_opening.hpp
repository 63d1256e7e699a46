#pragma once

#include <expected>

#include "pattern/pattern_fault.hpp"
#include "pattern/scanner.hpp"
#include "pattern/scope_flags.hpp"
#include "pattern/translated_pattern.hpp"

namespace korvel::pattern_engine {

/// What a '(' opens, translated.
struct GroupOpening {
    /// PCRE2 text of the opening; the x, R and u flags never appear in it.
    TranslatedPattern text;
    /// False for a flag setting such as (?i), which no ')' closes.
    bool opens_group = true;
    /// Whether the group captures (plain and named groups).
    bool captures = false;
    /// The flags the opening sets or clears from here on (inside the group, or for the rest of
    /// the enclosing one).
    ScopeFlagChanges changes;
};

/// Reads the opening at `scanner` (which stands on a '('): a plain, non-capturing or named
/// group, a group with flags, or a flag setting. Fails, at the '(', for the openings the syntax
/// refuses: look-around, back-references, recursion, atomic groups, conditionals, callouts and
/// verbs.
[[nodiscard]] std::expected<GroupOpening, PatternFault> read_group_opening(Scanner& scanner);

}  // namespace korvel::pattern_engine
