#pragma once

#include <expected>
#include <string_view>

#include "pattern/emitter.hpp"
#include "pattern/pattern_fault.hpp"

namespace korvel::pattern_engine {

/// Translates a pattern in korvel's syntax into PCRE2 syntax that means the same under the
/// options `Pattern::compile` gives PCRE2: Perl classes and word boundaries take their Unicode
/// meaning (or their ASCII one under (?-u)), escapes become PCRE2's, the flags x, R and u are
/// applied here (PCRE2 never sees them), break properties become their ranges, and
/// constructs the syntax refuses (back-references, look-around, PCRE2-only groups and verbs)
/// fail with the place and a description of the first one.
[[nodiscard]] std::expected<EmittedPattern, PatternFault> translate(std::string_view pattern);

}  // namespace korvel::pattern_engine
