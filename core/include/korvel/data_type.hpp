#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "korvel/errors.hpp"
#include "korvel/yaml_value.hpp"

namespace korvel {

/// The declared type of a parameter, an inline input or an output.
enum class DataType { String, Int, Float, Bool, Datetime };

/// The type named by a keyword of the chain file ("string", "int", ...), matched exactly.
[[nodiscard]] std::optional<DataType> data_type_from_keyword(std::string_view keyword);

/// The keyword of the chain file that names `type`.
[[nodiscard]] std::string_view data_type_keyword(DataType type);

/// The text of `value` (tags looked through) as a value of `type`: a string as it is, an int
/// in decimal, any number as the shortest plain decimal of its double ("3", "2.5", "inf",
/// "NaN"), a bool as "true" or "false". Fails with `TypeConversion` when the value does not fit
/// the type; its `got` is the debug form of `value`, tags included.
[[nodiscard]] std::expected<std::string, KorvelError> to_string_value(DataType type,
                                                                      const YamlValue& value);

}  // namespace korvel
