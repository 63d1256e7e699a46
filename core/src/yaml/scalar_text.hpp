#pragma once

#include <string>
#include <string_view>

#include "yaml/scalar_typing.hpp"

namespace korvel::yaml {

/// The decimal text of an integer too large to hold, with its sign.
[[nodiscard]] std::string integer_text(const OutOfRangeInteger& integer);

/// What an error message says was found: "unit value", "boolean `true`", "integer `5`",
/// "floating point `1.5`", "string \"abc\"", or "integer `{n}` as u128" (i128 when negative).
[[nodiscard]] std::string describe(const ScalarValue& value);

}  // namespace korvel::yaml
