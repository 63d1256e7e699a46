#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "korvel/yaml_value.hpp"

namespace korvel::yaml {

/// A well-formed integer beyond the 64-bit ranges, kept as its decimal digits.
struct OutOfRangeInteger {
    std::string magnitude;
    bool negative = false;
};

/// What a scalar means: null, boolean, integer (unsigned unless negative), double, string (its
/// characters as written) or an integer too large to hold.
using ScalarValue = std::variant<YamlNull, bool, std::uint64_t, std::int64_t, double,
                                 std::string_view, OutOfRangeInteger>;

/// A scalar that does not fit the core tag written on it; `expected` names what the tag asks
/// for ("an integer", "a float", "a boolean", "null").
struct TagMismatch {
    std::string_view expected;
};

/// Types a scalar by YAML's rules: quoted and block scalars are strings, plain ones are tried as
/// null, boolean, integer and float in turn. The core tags !!str, !!int, !!float, !!bool and
/// !!null force their kind; other tags leave the typing alone.
[[nodiscard]] std::expected<ScalarValue, TagMismatch> type_scalar(std::string_view text, bool plain,
                                                                  std::string_view tag);

/// Whether `text` is one of the words "~", "null", "Null", "NULL".
[[nodiscard]] bool is_null_word(std::string_view text);

/// Whether `tag` (as libyaml resolves it) makes a tagged value: any tag but the five that force
/// a kind and the non-specific "!".
[[nodiscard]] bool is_custom_tag(std::string_view tag);

/// The name of a custom tag as written after its first '!': "name" for !name, "!binary" for
/// !!binary.
[[nodiscard]] std::string custom_tag_name(std::string_view tag);

/// A visitor made of several lambdas, one per alternative of a variant (a `ScalarValue`, say).
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Clang before 17 does not deduce aggregate template arguments by itself.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace korvel::yaml
