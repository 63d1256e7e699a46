#pragma once

#include <expected>

#include "pattern/pattern_fault.hpp"
#include "pattern/scanner.hpp"
#include "pattern/scope_flags.hpp"
#include "pattern/translated_pattern.hpp"

namespace korvel::pattern_engine {

/// Translates the bracket class at `scanner` (which stands on its '[') and appends the PCRE2
/// text, one character wide, to `out`. The Perl classes inside it take their Unicode meaning;
/// POSIX classes such as [:alpha:] are ASCII only. Under the x flag blanks and comments inside
/// the brackets are ignored; under the i flag property classes are case-folded.
[[nodiscard]] std::expected<void, PatternFault> translate_bracket_class(Scanner& scanner,
                                                                        ScopeFlags flags,
                                                                        TranslatedPattern& out);

}  // namespace korvel::pattern_engine
