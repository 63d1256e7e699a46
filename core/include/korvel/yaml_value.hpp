#pragma once

#include <cstdint>
#include <memory>
#include <string>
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
    std::shared_ptr<const YamlValue> value;  // shared: the tree is immutable once read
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

}  // namespace korvel
