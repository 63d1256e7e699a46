#pragma once

#include <string>
#include <string_view>

#include "yaml/scalar_typing.hpp"

namespace korvel::yaml {

/// `text` in double quotes, with backslash escapes for quotes, backslashes and control
/// characters ("\n", "\t", "\u{1b}", ...).
[[nodiscard]] std::string quoted(std::string_view text);

/// A double as error messages show it: the shortest form that reads back to the same value,
/// with ".0" on whole numbers, an exponent for very large or small ones, and ".inf", "-.inf",
/// ".nan" for the values that are not finite.
[[nodiscard]] std::string format_float(double value);

/// The decimal text of an integer too large to hold, with its sign.
[[nodiscard]] std::string integer_text(const OutOfRangeInteger& integer);

/// What an error message says was found: "unit value", "boolean `true`", "integer `5`",
/// "floating point `1.5`", "string \"abc\"", or "integer `{n}` as u128" (i128 when negative).
[[nodiscard]] std::string describe(const ScalarValue& value);

}  // namespace korvel::yaml
