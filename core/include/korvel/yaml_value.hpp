#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvel {

struct YamlValue;

/// A YAML number: unsigned when not negative, signed when negative, or a double.
using YamlNumber = std::variant<std::uint64_t, std::int64_t, double>;

struct YamlNull {
    friend bool operator==(const YamlNull&, const YamlNull&) = default;
};

using YamlSequence = std::vector<YamlValue>;

struct YamlMappingEntry;
/// Entries in file order.
using YamlMapping = std::vector<YamlMappingEntry>;

/// A value under a custom tag such as `!label`; `tag` holds the name without the '!'.
struct YamlTagged {
    std::string tag;
    std::shared_ptr<const YamlValue> value;  // never null; shared: the tree is immutable once read
};

/// A free-form YAML node, as read from a parameter's or an inline input's `value`.
struct YamlValue {
    std::variant<YamlNull, bool, YamlNumber, std::string, YamlSequence, YamlMapping, YamlTagged>
        kind;
};

struct YamlMappingEntry {
    YamlValue key;
    YamlValue value;
};

/// How error texts show `value`: "Null", "Bool(true)", "Number(1.5)", "String(\"a\")",
/// "Sequence [...]", "Mapping {...}" in file order, "TaggedValue { tag: !t, value: ... }".
[[nodiscard]] std::string debug_form(const YamlValue& value);

/// `text` between double quotes, with a backslash before '"' and '\\', \n \r \t \0 for line
/// feed, carriage return, tab and NUL, and other control characters and combining marks as
/// \u{hex} (lowercase, no leading zeros). Bytes that are not UTF-8 are copied unchanged.
[[nodiscard]] std::string quoted_text(std::string_view text);

/// A number as debug forms show it: integers in decimal; doubles as ".nan", ".inf", "-.inf" or
/// their shortest round-trip decimal ("3.0", "1500.0", "1e16", "1.5e-7").
[[nodiscard]] std::string number_text(const YamlNumber& number);

}  // namespace korvel
