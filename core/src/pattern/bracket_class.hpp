#pragma once

#include <expected>

#include "pattern/pattern_fault.hpp"
#include "pattern/scanner.hpp"
#include "pattern/translated_pattern.hpp"

namespace korvel::pattern_engine {

/// Translates the bracket class at `scanner` (which stands on its '[') and appends the PCRE2
/// text, one character wide, to `out`. The Perl classes inside it take their Unicode meaning;
/// POSIX classes such as [:alpha:] are ASCII only.
[[nodiscard]] std::expected<void, PatternFault> translate_bracket_class(Scanner& scanner,
                                                                        TranslatedPattern& out);

}  // namespace korvel::pattern_engine
