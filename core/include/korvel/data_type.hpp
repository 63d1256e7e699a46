#pragma once

#include <optional>
#include <string_view>

namespace korvel {

/// The declared type of a parameter, an inline input or an output.
enum class DataType { String, Int, Float, Bool, Datetime };

/// The type named by a keyword of the chain file ("string", "int", ...), matched exactly.
[[nodiscard]] std::optional<DataType> data_type_from_keyword(std::string_view keyword);

}  // namespace korvel
