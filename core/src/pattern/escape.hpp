#pragma once

#include <expected>
#include <variant>

#include "pattern/character_sets.hpp"
#include "pattern/pattern_fault.hpp"
#include "pattern/scanner.hpp"

namespace korvel::pattern_engine {

/// The zero-width escapes: \b \B \A \z, and the word edges \b{start} (or \<), \b{end} (or
/// \>), \b{start-half} (no word character before) and \b{end-half} (none after).
enum class Assertion {
    WordBoundary,
    NotWordBoundary,
    TextStart,
    TextEnd,
    WordStart,
    WordEnd,
    WordStartHalf,
    WordEndHalf,
};

/// What an escape stands for: one code point, a Perl class, a property class or an assertion.
using Escape = std::variant<char32_t, PerlClass, Property, Assertion>;

/// Reads the escape at `scanner`, which stands on a backslash, and leaves the scanner after it.
/// Fails, at the backslash, for escapes the syntax refuses or does not know.
[[nodiscard]] std::expected<Escape, PatternFault> read_escape(Scanner& scanner);

}  // namespace korvel::pattern_engine
