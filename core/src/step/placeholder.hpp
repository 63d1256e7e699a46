#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace korvel {

/// One `{{ inputs.<name> }}` placeholder found in a script: [begin, end) and the input's name.
struct Placeholder {
    std::size_t begin;
    std::size_t end;
    std::string_view input_name;
};

/// The placeholders of `script`, left to right, without overlaps: the same matches that
/// substitution replaces and validation checks. The views point into `script`.
[[nodiscard]] std::vector<Placeholder> find_placeholders(std::string_view script);

}  // namespace korvel
