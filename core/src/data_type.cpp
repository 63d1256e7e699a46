/*
 * Converts between data type keywords and `DataType`, and turns a YAML value into the text that a
 * parameter of a given type holds. Tags are stripped first. After that, the value's kind must
 * match the type: a string for string and datetime, an integer within 64 signed bits for int, any
 * number for float, and a boolean for bool. A mismatch becomes a type conversion error that names
 * the expected type and gives the value's debug form.
 */
#include "korvel/data_type.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include "text.hpp"

namespace korvel {
namespace {

const YamlValue& untagged(const YamlValue& value) {
    const YamlValue* current = &value;
    // Tags may nest, so each wrapper is followed down until the first untagged value.
    while (const auto* tagged = std::get_if<YamlTagged>(&current->kind)) {
        current = tagged->value.get();
    }
    return *current;
}

std::optional<std::string> string_text(const YamlValue& value) {
    if (const auto* text = std::get_if<std::string>(&value.kind)) {
        return *text;
    }
    return std::nullopt;
}

std::optional<std::string> int_text(const YamlValue& value) {
    const auto* number = std::get_if<YamlNumber>(&value.kind);
    if (number == nullptr) {
        return std::nullopt;
    }
    if (const auto* natural = std::get_if<std::uint64_t>(number)) {
        // An unsigned value above the int64 maximum, such as 9223372036854775808, is refused,
        // because int holds signed 64 bits.
        if (*natural > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return std::to_string(*natural);
    }
    if (const auto* negative = std::get_if<std::int64_t>(number)) {
        return std::to_string(*negative);
    }
    return std::nullopt;
}

std::optional<std::string> float_text(const YamlValue& value) {
    const auto* number = std::get_if<YamlNumber>(&value.kind);
    if (number == nullptr) {
        return std::nullopt;
    }
    // Each number kind is widened to double, so integers above 2^53 may lose low digits. The
    // integer 5 becomes 5.0, which plain_decimal writes as '5'.
    return plain_decimal(std::visit([](auto n) { return static_cast<double>(n); }, *number));
}

std::optional<std::string> bool_text(const YamlValue& value) {
    if (const auto* flag = std::get_if<bool>(&value.kind)) {
        return *flag ? "true" : "false";
    }
    return std::nullopt;
}

std::optional<std::string> text_as(DataType type, const YamlValue& value) {
    switch (type) {
        // String and datetime share one check: both hold plain text.
        case DataType::String:
        case DataType::Datetime:
            return string_text(value);
        case DataType::Int:
            return int_text(value);
        case DataType::Float:
            return float_text(value);
        case DataType::Bool:
            return bool_text(value);
    }
    std::unreachable();
}

std::string expected_name(DataType type) {
    // Datetime values are held as strings, so the error says 'datetime string'.
    return type == DataType::Datetime ? "datetime string" : std::string(data_type_keyword(type));
}

}  // namespace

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

std::string_view data_type_keyword(DataType type) {
    switch (type) {
        case DataType::String:
            return "string";
        case DataType::Int:
            return "int";
        case DataType::Float:
            return "float";
        case DataType::Bool:
            return "bool";
        case DataType::Datetime:
            return "datetime";
    }
    std::unreachable();
}

std::expected<std::string, KorvelError> to_string_value(DataType type, const YamlValue& value) {
    auto text = text_as(type, untagged(value));
    if (!text) {
        // The error quotes the value as given, tags included, although the check was made on the
        // untagged value.
        return std::unexpected(KorvelError::TypeConversion{expected_name(type), debug_form(value)});
    }
    return std::move(*text);
}

}  // namespace korvel
