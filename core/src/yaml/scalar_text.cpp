#include "yaml/scalar_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "yaml/overloaded.hpp"

namespace korvel::yaml {
namespace {

std::string unicode_escape(unsigned code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%x}", code);
    return buffer;
}

/// Shortest round-trip text of `value` in `format`.
std::string chars(double value, std::chars_format format) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += unicode_escape(c);
                } else if (c == 0xc2 && i + 1 < text.size() &&
                           static_cast<unsigned char>(text[i + 1]) < 0xa0) {
                    // U+0080 to U+009F: the C1 control characters.
                    out += unicode_escape(static_cast<unsigned char>(text[++i]));
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string format_float(double value) {
    if (std::isnan(value)) {
        return ".nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-.inf" : ".inf";
    }
    const std::string scientific = chars(value, std::chars_format::scientific);
    const std::size_t e = scientific.find('e');
    const int exponent = std::stoi(scientific.substr(e + 1));
    if (exponent >= -5 && exponent < 16) {
        std::string fixed = chars(value, std::chars_format::fixed);
        if (fixed.find('.') == std::string::npos) {
            fixed += ".0";
        }
        return fixed;
    }
    return scientific.substr(0, e + 1) + std::to_string(exponent);
}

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
            [](double x) { return "floating point `" + format_float(x) + "`"; },
            [](std::string_view s) { return "string " + quoted(s); },
            [](const OutOfRangeInteger& n) {
                return "integer `" + integer_text(n) + "` as " + (n.negative ? "i128" : "u128");
            },
        },
        value);
}

}  // namespace korvel::yaml
