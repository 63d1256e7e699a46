#pragma once

#include <cstddef>
#include <expected>
#include <string>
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
/// substitution replaces and validation checks. The views point into `script`. Fails, with the
/// search's own text, only when a stop signal arrives (or past the engine's memory limit): the
/// answer is never a silently shorter list.
[[nodiscard]] std::expected<std::vector<Placeholder>, std::string> find_placeholders(
    std::string_view script);

}  // namespace korvel
