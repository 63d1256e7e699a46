// How korvel writes values into messages: quoted texts and decimal numbers.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

/// The characters `quoted` writes as escapes besides '"', '\\' and the control characters.
enum class QuotedMarks { AsThemselves, Escaped };

/// `text` in double quotes, with backslash escapes for quotes, backslashes and the control
/// characters, C1 included ("\n", "\t", "\0", "\u{1b}", "\u{85}"); combining marks too ("\u{301}")
/// when `marks` says so, since on their own they would join the character before them.
[[nodiscard]] std::string quoted(std::string_view text, QuotedMarks marks);

/// `value` as the shortest decimal that reads back to it, in plain notation without exponent
/// and without a trailing ".0" (1e20 gives "100000000000000000000", -0.0 gives "-0"); "inf",
/// "-inf" and "NaN" for the values that have no digits.
[[nodiscard]] std::string plain_decimal(double value);

/// `value` as the shortest decimal that reads back to it, as debug forms show numbers: plain
/// with at least one fractional digit for zero and for magnitudes from 1e-5 up to below 1e16
/// ("3.0", "-0.0"), otherwise mantissa and exponent ("1e16", "1.5e-7"); ".nan", ".inf", "-.inf".
[[nodiscard]] std::string debug_decimal(double value);

}  // namespace korvel
