/*
 * Decides what a YAML scalar stands for: null, boolean, integer, float or string. type_scalar
 * looks at the resolved tag first. The bare `!` tag and the core str, int, float, bool and null
 * tags force one reading and fail with a TagMismatch when the text does not fit; any other tag is
 * not acted on here. Untagged quoted and block scalars stay strings, while plain ones go to
 * type_plain, which tries null, boolean, integer and float in that order. Integers that do not fit
 * 64 bits are kept as decimal text in an OutOfRangeInteger.
 */
#include "yaml/scalar_typing.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace korvel::yaml {
namespace {

constexpr std::string_view kCoreTagPrefix = "tag:yaml.org,2002:";

enum class ForcedKind { None, String, Int, Float, Bool, Null };

ForcedKind forced_kind(std::string_view tag) {
    if (tag == "!") {
        return ForcedKind::String;
    }
    if (!tag.starts_with(kCoreTagPrefix)) {
        return ForcedKind::None;
    }
    // The name after the prefix must match exactly. Core tags other than these five, such as
    // timestamp, give None and so count as custom in is_custom_tag.
    const std::string_view name = tag.substr(kCoreTagPrefix.size());
    if (name == "str") {
        return ForcedKind::String;
    }
    if (name == "int") {
        return ForcedKind::Int;
    }
    if (name == "float") {
        return ForcedKind::Float;
    }
    if (name == "bool") {
        return ForcedKind::Bool;
    }
    if (name == "null") {
        return ForcedKind::Null;
    }
    return ForcedKind::None;
}

// Only these three spellings of each value count. "yes", "on" or "tRue" are not booleans and stay
// strings in type_plain.
std::optional<bool> parse_bool(std::string_view text) {
    if (text == "true" || text == "True" || text == "TRUE") {
        return true;
    }
    if (text == "false" || text == "False" || text == "FALSE") {
        return false;
    }
    return std::nullopt;
}

int digit_value(char c, unsigned base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    // A digit valid in hex but not in `base` is rejected: '8' in base 8 gives -1, as does 'a' in
    // base 10.
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

/// The decimal digits of a number of any size written in `base`.
std::string to_decimal(std::string_view digits, unsigned base) {
    // Each digit multiplies the whole number by `base` and adds the digit, carrying across limbs
    // of one billion. For hex "1f", the limbs go {1} then {1*16+15} = {31}. Callers pass digits
    // already checked against `base`, and since base is at most 16 a limb times base never
    // overflows.
    constexpr std::uint64_t kLimb = 1'000'000'000;
    std::vector<std::uint64_t> limbs{0};  // little-endian, base 10^9
    for (const char c : digits) {
        std::uint64_t carry = static_cast<std::uint64_t>(digit_value(c, base));
        for (auto& limb : limbs) {
            const std::uint64_t value = limb * base + carry;
            limb = value % kLimb;
            carry = value / kLimb;
        }
        if (carry != 0) {
            limbs.push_back(carry);
        }
    }
    std::string text = std::to_string(limbs.back());
    for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
        const std::string part = std::to_string(*limb);
        // Every limb below the top one is zero-padded to nine digits. So the little-endian limbs
        // {5, 1} print as "1" followed by "000000005".
        text.append(9 - part.size(), '0');
        text += part;
    }
    return text;
}

/// Splits "0x1f", "0o17", "0b101" or decimal digits into base and digits; decimal strings of
/// two or more digits that start with 0 are not integers.
std::optional<std::pair<unsigned, std::string_view>> integer_digits(std::string_view body) {
    unsigned base = 10;
    if (body.starts_with("0x")) {
        base = 16;
    } else if (body.starts_with("0o")) {
        base = 8;
    } else if (body.starts_with("0b")) {
        base = 2;
    }
    const std::string_view digits = base == 10 ? body : body.substr(2);
    // The sign has already been stripped by the caller, and prefixes are lowercase only. "0" alone
    // is an integer but "007" is not, and "0x" with no digits fails, as does "0X1F".
    if (digits.empty() || (base == 10 && digits.size() > 1 && digits[0] == '0')) {
        return std::nullopt;
    }
    for (const char c : digits) {
        if (digit_value(c, base) < 0) {
            return std::nullopt;
        }
    }
    return std::pair{base, digits};
}

std::optional<ScalarValue> parse_integer(std::string_view text) {
    const bool negative = text.starts_with('-');
    const std::string_view body = (negative || text.starts_with('+')) ? text.substr(1) : text;
    const auto split = integer_digits(body);
    if (!split) {
        return std::nullopt;
    }
    const auto [base, digits] = *split;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (const char c : digits) {
        const auto digit = static_cast<std::uint64_t>(digit_value(c, base));
        // magnitude*base+digit stays within u64 exactly when magnitude is at most
        // (max-digit)/base, so this test runs before the multiply. After it fails, magnitude is no
        // longer used.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / base) {
            overflow = true;
            break;
        }
        magnitude = magnitude * base + digit;
    }
    // 2^63 is the magnitude of the most negative int64. So "-9223372036854775808" still fits: the
    // unsigned subtraction below wraps to that value's bits. "-0" gives int64 0, not u64.
    constexpr std::uint64_t kMostNegative = std::uint64_t{1} << 63;
    if (!overflow && !negative) {
        return magnitude;
    }
    if (!overflow && magnitude <= kMostNegative) {
        return static_cast<std::int64_t>(0 - magnitude);
    }
    // The full digit string is converted, not the partial magnitude. So "-9223372036854775809"
    // gives the text "9223372036854775809", marked negative.
    return OutOfRangeInteger{to_decimal(digits, base), negative};
}

// Needs at least one mantissa digit on either side of an optional point, so ".5" and "5." pass but
// "." fails. An exponent needs digits: "1e" fails while "1E+3" passes. No sign is accepted here,
// so a doubled sign such as "+-1" fails.
bool is_decimal_literal(std::string_view text) {
    std::size_t at = 0;
    std::size_t mantissa_digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
        ++mantissa_digits;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
            ++mantissa_digits;
        }
    }
    if (mantissa_digits == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        const std::size_t exponent_start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        if (at == exponent_start) {
            return false;
        }
    }
    return at == text.size();
}

std::optional<double> parse_float(std::string_view text) {
    const bool negative = text.starts_with('-');
    const std::string_view body = (negative || text.starts_with('+')) ? text.substr(1) : text;
    if (body == ".inf" || body == ".Inf" || body == ".INF") {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (body == ".nan" || body == ".NaN" || body == ".NAN") {
        // A negative NaN is not a float: "-.nan" stays a string when plain and is a TagMismatch
        // under !!float.
        return negative ? std::nullopt : std::optional(std::numeric_limits<double>::quiet_NaN());
    }
    if (!is_decimal_literal(body)) {
        return std::nullopt;
    }
    // The literal is checked above, so strtod reads all of it; it never sees a locale-specific
    // form because korvel leaves the C locale in place.
    const std::string literal(body);
    const double value = std::strtod(literal.c_str(), nullptr);
    // Text too large for a double, like "1e400", comes back as infinity and is rejected, so it
    // stays a string. Only the .inf words give an infinite float.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Used so that "0123" and "-012", already refused by parse_integer, are not then read as floats
// and stay strings. "00.5" still reaches parse_float because of its point.
bool is_leading_zero_digits(std::string_view text) {
    const std::string_view body =
        (text.starts_with('-') || text.starts_with('+')) ? text.substr(1) : text;
    return body.size() > 1 && body[0] == '0' &&
           body.find_first_not_of("0123456789") == std::string_view::npos;
}

ScalarValue type_plain(std::string_view text) {
    // A plain scalar with no characters, such as a key with nothing after it, is null.
    if (text.empty()) {
        return YamlNull{};
    }
    // Most plain scalars are words: only these characters can begin a null, a boolean or a
    // number.
    if (std::string_view("~nNtTfF0123456789+-.").find(text[0]) == std::string_view::npos) {
        return text;
    }
    // The order matters. For example, "1e3" fails parse_integer on the 'e' and then becomes the
    // float 1000.
    if (is_null_word(text)) {
        return YamlNull{};
    }
    if (const auto boolean = parse_bool(text)) {
        return *boolean;
    }
    if (auto integer = parse_integer(text)) {
        return std::move(*integer);
    }
    if (!is_leading_zero_digits(text)) {
        if (const auto number = parse_float(text)) {
            return *number;
        }
    }
    return text;
}

}  // namespace

std::expected<ScalarValue, TagMismatch> type_scalar(std::string_view text, bool plain,
                                                    std::string_view tag) {
    switch (forced_kind(tag)) {
        case ForcedKind::String:
            return text;
        case ForcedKind::Int:
            if (auto integer = parse_integer(text)) {
                return std::move(*integer);
            }
            return std::unexpected(TagMismatch{"an integer"});
        case ForcedKind::Float:
            if (const auto number = parse_float(text)) {
                return *number;
            }
            return std::unexpected(TagMismatch{"a float"});
        case ForcedKind::Bool:
            if (const auto boolean = parse_bool(text)) {
                return *boolean;
            }
            return std::unexpected(TagMismatch{"a boolean"});
        case ForcedKind::Null:
            if (is_null_word(text)) {
                return YamlNull{};
            }
            return std::unexpected(TagMismatch{"null"});
        case ForcedKind::None:
            break;
    }
    // Without a forcing tag, only plain scalars are typed, so a quoted '5' stays the string 5.
    return plain ? type_plain(text) : ScalarValue(text);
}

bool is_null_word(std::string_view text) {
    return text == "~" || text == "null" || text == "Null" || text == "NULL";
}

// True for local tags like !point and for core tags outside the five handled. The bare `!` is
// excluded because it forces a string.
bool is_custom_tag(std::string_view tag) {
    return !tag.empty() && forced_kind(tag) == ForcedKind::None;
}

std::string custom_tag_name(std::string_view tag) {
    // libyaml expands the "!!" handle to YAML's own prefix; the name is given back as written.
    if (tag.starts_with(kCoreTagPrefix)) {
        std::string name = "!";
        name.append(tag.substr(kCoreTagPrefix.size()));
        return name;
    }
    // A local tag loses its single leading `!`, so `!point` gives `point`, just as `!!point` gives
    // `!point` above. A tag that does not start with `!` is returned whole.
    return std::string(tag.starts_with('!') ? tag.substr(1) : tag);
}

}  // namespace korvel::yaml
