#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace korvel::pattern_engine {

/// A fault in a pattern as the user wrote it: the byte offset it concerns and what is wrong.
struct PatternFault {
    std::size_t offset = 0;
    std::string description;
};

/// The failure for a fault at `offset`.
[[nodiscard]] inline std::unexpected<PatternFault> fault(std::size_t offset,
                                                         std::string_view description) {
    return std::unexpected(PatternFault{offset, std::string(description)});
}

/// Descriptions shared by the parts of the translation that refuse the same construct.
namespace refused {
inline constexpr std::string_view backreference = "backreferences are not supported";
inline constexpr std::string_view look_around =
    "look-around, including look-ahead and look-behind, is not supported";
inline constexpr std::string_view recursion = "recursion and subroutine calls are not supported";
inline constexpr std::string_view atomic_group = "atomic groups are not supported";
inline constexpr std::string_view part_of_character =
    "with Unicode off, this could match part of a UTF-8 character; turn it on with (?u)";
}  // namespace refused

/// The text of a rejected pattern: "regex parse error:", the pattern indented by four spaces
/// with a "^" marker line under the fault (directly below the line that holds it), and
/// "error: " followed by the description.
[[nodiscard]] std::string describe_fault(std::string_view pattern, const PatternFault& fault);

/// The text for a pattern whose compiled form exceeds `limit` bytes.
[[nodiscard]] std::string size_limit_text(std::size_t limit);

}  // namespace korvel::pattern_engine
