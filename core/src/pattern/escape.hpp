#pragma once

#include <expected>
#include <variant>

#include "pattern/character_sets.hpp"
#include "pattern/pattern_fault.hpp"
#include "pattern/scanner.hpp"

namespace korvel::pattern_engine {

/// The zero-width escapes \b \B \A \z.
enum class Assertion { WordBoundary, NotWordBoundary, TextStart, TextEnd };

/// What an escape stands for: one code point, a Perl class, a property class or an assertion.
using Escape = std::variant<char32_t, PerlClass, Property, Assertion>;

/// Reads the escape at `scanner`, which stands on a backslash, and leaves the scanner after it.
/// Fails, at the backslash, for escapes the syntax refuses or does not know.
[[nodiscard]] std::expected<Escape, PatternFault> read_escape(Scanner& scanner);

}  // namespace korvel::pattern_engine
