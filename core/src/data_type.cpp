#include "korvel/data_type.hpp"

namespace korvel {

std::optional<DataType> data_type_from_keyword(std::string_view keyword) {
    if (keyword == "string") {
        return DataType::String;
    }
    if (keyword == "int") {
        return DataType::Int;
    }
    if (keyword == "float") {
        return DataType::Float;
    }
    if (keyword == "bool") {
        return DataType::Bool;
    }
    if (keyword == "datetime") {
        return DataType::Datetime;
    }
    return std::nullopt;
}

}  // namespace korvel
