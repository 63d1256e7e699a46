#include "text.hpp"

// Must come before pcre2.h so that the 8-bit code unit API is the one declared.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "korvel/utf8.hpp"

namespace korvel {
namespace {

using CodePtr = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>;

CodePtr compile_constant(std::string_view pattern) {
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    // With PCRE2_MATCH_INVALID_UTF, invalid UTF-8 in the subject is never matched, so quoted
    // copies such bytes through as they are instead of failing.
    CodePtr compiled(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error_code, &error_offset, nullptr),
        &pcre2_code_free);
    if (!compiled) {
        // A constant pattern: this fails only with a PCRE2 built without Unicode support.
        std::abort();
    }
    return compiled;
}

/// The characters that `quoted` escapes. PCRE2's Unicode tables classify the control
/// characters (general category Cc) and combining marks (M), which spares us tables of our own
/// that would need updating.
const pcre2_code& escaped_characters(QuotedMarks marks) {
    // Function-local statics are compiled once, on first use, with thread-safe initialisation.
    static const CodePtr controls = compile_constant(R"(["\\\p{Cc}])");
    static const CodePtr controls_and_marks = compile_constant(R"(["\\\p{Cc}\p{M}])");
    return marks == QuotedMarks::Escaped ? *controls_and_marks : *controls;
}

std::string escape(char32_t code_point) {
    switch (code_point) {
        case U'"':
            return "\\\"";
        case U'\\':
            return "\\\\";
        case U'\n':
            return "\\n";
        case U'\r':
            return "\\r";
        case U'\t':
            return "\\t";
        case U'\0':
            return "\\0";
        default:
            break;
    }
    // A 32-bit value needs at most 8 hex digits.
    char hex[16];
    const auto written =
        std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(code_point), 16);
    std::string text = "\\u{";
    text.append(hex, written.ptr);
    return text + "}";
}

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
    // For 1234.5 this writes "1.2345e+03": digits "12345", exponent 3, point 4.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, written.ptr);

    ShortestDigits result;
    std::size_t at = 0;
    if (text[at] == '-') {
        result.negative = true;
        ++at;
    }
    const std::size_t exponent_mark = text.find('e');
    for (; at < exponent_mark; ++at) {
        if (text[at] != '.') {
            result.digits += text[at];
        }
    }
    std::size_t exponent_start = exponent_mark + 1;
    // to_chars writes '+' before a non-negative exponent, which from_chars for int does not
    // accept.
    if (text[exponent_start] == '+') {
        ++exponent_start;
    }
    int exponent = 0;
    std::from_chars(text.data() + exponent_start, text.data() + text.size(), exponent);
    // Digits are read as 0.d1d2…, so 1.2345e3 is 0.12345e4: point is the exponent plus one.
    result.point = exponent + 1;
    return result;
}

std::string plain_layout(const ShortestDigits& number) {
    std::string text = number.negative ? "-" : "";
    const int count = static_cast<int>(number.digits.size());
    // For 1.5e-7, digits "15" and point -6 give "0." followed by six zeros and "15".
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
    // Digits "15" with point -6 give "1.5e-7".
    text += number.digits[0];
    if (number.digits.size() > 1) {
        text += '.';
        text.append(number.digits, 1);
    }
    text += 'e';
    text += std::to_string(number.point - 1);
    return text;
}

}  // namespace

std::string quoted(std::string_view text, QuotedMarks marks) {
    const pcre2_code& pattern = escaped_characters(marks);
    const MatchDataPtr match(pcre2_match_data_create_from_pattern(&pattern, nullptr),
                             &pcre2_match_data_free);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    std::string result = "\"";
    std::size_t copied = 0;
    // Each search starts at `copied`, so text already written is never searched again; any
    // non-positive result ends the loop and the rest is copied unchanged.
    while (pcre2_match(&pattern, subject, text.size(), copied, 0, match.get(), nullptr) > 0) {
        const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(match.get());
        // bounds[0] and bounds[1] are the byte offsets of the match's start and end.
        result.append(text, copied, bounds[0] - copied);
        // A match is one character, often several bytes, and becomes a single escape.
        result += escape(utf8::decode_at(text, bounds[0]).code_point);
        copied = bounds[1];
    }
    result.append(text, copied);
    return result + "\"";
}

std::string plain_decimal(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    return plain_layout(shortest_digits(value));
}

// Zero stays out of the exponent form, so 0.0 gives "0.0"; 1e16 gives "1e16" but 1e15 gives
// "1000000000000000.0".
std::string debug_decimal(double value) {
    if (std::isnan(value)) {
        return ".nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-.inf" : ".inf";
    }
    const double magnitude = std::fabs(value);
    const ShortestDigits number = shortest_digits(value);
    if (magnitude != 0.0 && (magnitude < 1e-5 || magnitude >= 1e16)) {
        return exponent_layout(number);
    }
    std::string text = plain_layout(number);
    // Integral values have no point in the plain layout: 3 gives "3", then "3.0".
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace korvel
