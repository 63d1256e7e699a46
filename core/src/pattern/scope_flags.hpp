#pragma once

#include <optional>

namespace korvel::pattern_engine {

/// The inline flags that change how the translation itself reads or rewrites a pattern (PCRE2
/// applies i, m, s and U on its own as well).
struct ScopeFlags {
    /// x: blanks and comments are dropped, inside brackets too.
    bool extended = false;
    /// i: property classes take their case-folded meaning.
    bool caseless = false;
    /// m: '^' and '$' also match at line starts and ends.
    bool multi_line = false;
    /// s: '.' matches line ends too.
    bool dot_all = false;
    /// R: "\r\n", "\r" and "\n" end lines, for '^', '$' and '.'.
    bool crlf = false;
    /// u (on unless cleared): \w \d \s, word boundaries and case folding are Unicode's.
    bool unicode = true;
};

/// What a flag group such as (?i-x) sets or clears; an unset member leaves that flag as it was.
struct ScopeFlagChanges {
    std::optional<bool> extended;
    std::optional<bool> caseless;
    std::optional<bool> multi_line;
    std::optional<bool> dot_all;
    std::optional<bool> crlf;
    std::optional<bool> unicode;

    /// `flags` with these changes made.
    [[nodiscard]] ScopeFlags applied_to(ScopeFlags flags) const {
        return {extended.value_or(flags.extended),
                caseless.value_or(flags.caseless),
                multi_line.value_or(flags.multi_line),
                dot_all.value_or(flags.dot_all),
                crlf.value_or(flags.crlf),
                unicode.value_or(flags.unicode)};
    }
};

}  // namespace korvel::pattern_engine
