/*
 * Writes doubles as decimal text built from their shortest round-trip digits. Both public
 * functions share one decomposition into a sign, a digit string and a point position.
 * plain_decimal lays finite values out without an exponent. debug_decimal switches to exponent
 * form for very small or very large magnitudes, and gives whole values a '.0'. NaN and the
 * infinities get fixed spellings, with YAML-style ones in the debug form.
 */
#include "decimal_text.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace korvel {
namespace {

/// A finite double as its shortest round-trip digits: the value is
/// (negative ? -1 : 1) * 0.digits * 10^point.
struct ShortestDigits {
    bool negative = false;
    std::string digits;
    int point = 0;
};

ShortestDigits shortest_digits(double value) {
    // The scientific form of std::to_chars is the shortest that reads back, and of several
    // such the nearest; laying the digits out here avoids its fixed form, which prints
    // large values with every exact digit (18446744073709551616 for 2^64).
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, written.ptr);

    ShortestDigits result;
    std::size_t at = 0;
    // Only the sign is taken here; digits and exponent follow the same scan.
    if (text[at] == '-') {
        result.negative = true;
        ++at;
    }
    const std::size_t exponent_mark = text.find('e');
    // The dot is skipped, so 1.2345e+03 gives the digits 12345.
    for (; at < exponent_mark; ++at) {
        if (text[at] != '.') {
            result.digits += text[at];
        }
    }
    std::size_t exponent_start = exponent_mark + 1;
    if (text[exponent_start] == '+') {
        ++exponent_start;
    }
    int exponent = 0;
    std::from_chars(text.data() + exponent_start, text.data() + text.size(), exponent);
    // point counts the digits before the decimal point: 1.2345e+03 has exponent 3 and point 4, and
    // zero (0e+00) has digits 0 and point 1.
    result.point = exponent + 1;
    return result;
}

std::string plain_layout(const ShortestDigits& number) {
    std::string text = number.negative ? "-" : "";
    const int count = static_cast<int>(number.digits.size());
    // Every digit lies after the point: 0.00123 has digits 123 and point -2, giving '0.', then two
    // zeros, then 123.
    if (number.point <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-number.point), '0');
        text += number.digits;
    } else if (number.point >= count) {
        text += number.digits;
        text.append(static_cast<std::size_t>(number.point - count), '0');
    } else {
        text.append(number.digits, 0, static_cast<std::size_t>(number.point));
        text += '.';
        text.append(number.digits, static_cast<std::size_t>(number.point));
    }
    return text;
}

std::string exponent_layout(const ShortestDigits& number) {
    std::string text = number.negative ? "-" : "";
    text += number.digits[0];
    if (number.digits.size() > 1) {
        text += '.';
        text.append(number.digits, 1);
    }
    text += 'e';
    // The exponent is one less than point, because one digit stands before the dot.
    text += std::to_string(number.point - 1);
    return text;
}

}  // namespace

std::string plain_decimal(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    return plain_layout(shortest_digits(value));
}

std::string debug_decimal(double value) {
    if (std::isnan(value)) {
        return ".nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-.inf" : ".inf";
    }
    const double magnitude = std::fabs(value);
    const ShortestDigits number = shortest_digits(value);
    // Zero stays plain, and 1e16 itself goes to exponent form as '1e16'.
    if (magnitude != 0.0 && (magnitude < 1e-5 || magnitude >= 1e16)) {
        return exponent_layout(number);
    }
    std::string text = plain_layout(number);
    // A whole value such as 2.0, or 0.0, gets '.0', marking it as a float.
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace korvel
