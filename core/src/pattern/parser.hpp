#pragma once

#include <expected>
#include <string_view>

#include "pattern/pattern_fault.hpp"
#include "pattern/syntax_tree.hpp"

namespace korvel::pattern_engine {

/// Parses a pattern (valid UTF-8) into its tree, with each leaf already in PCRE2 syntax. Fails
/// with the place and a description of the first construct the syntax refuses.
[[nodiscard]] std::expected<ParsedPattern, PatternFault> parse(std::string_view pattern);

}  // namespace korvel::pattern_engine
