/*
 * Builds the text that error messages use for a typed scalar and for an integer too large to hold.
 */
#include "yaml/scalar_text.hpp"

#include "text.hpp"

namespace korvel::yaml {
std::string integer_text(const OutOfRangeInteger& integer) {
    return (integer.negative ? "-" : "") + integer.magnitude;
}

std::string describe(const ScalarValue& value) {
    return std::visit(
        Overloaded{
            [](YamlNull) -> std::string { return "unit value"; },
            [](bool b) -> std::string { return b ? "boolean `true`" : "boolean `false`"; },
            [](std::uint64_t n) { return "integer `" + std::to_string(n) + "`"; },
            [](std::int64_t n) { return "integer `" + std::to_string(n) + "`"; },
            [](double x) { return "floating point `" + debug_decimal(x) + "`"; },
            [](std::string_view s) { return "string " + quoted(s, QuotedMarks::AsThemselves); },
            [](const OutOfRangeInteger& n) {
                // The sign alone picks the type named: a negative magnitude 99999999999999999999
                // reads "integer `-99999999999999999999` as i128", and a positive one names u128.
                return "integer `" + integer_text(n) + "` as " + (n.negative ? "i128" : "u128");
            },
        },
        value);
}

}  // namespace korvel::yaml
