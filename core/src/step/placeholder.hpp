#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace korvel {

/// One `{{ inputs.<name> }}` placeholder found in a script: [begin, end) and the input's name.
struct Placeholder {
    std::size_t begin;
    std::size_t end;
    std::string_view input_name;
};

/// The first placeholder of `script` that starts at or after `from`. Scanning on from the end
/// of each one finds the same non-overlapping matches that substitution and validation use.
[[nodiscard]] std::optional<Placeholder> find_placeholder(std::string_view script,
                                                          std::size_t from);

}  // namespace korvel
