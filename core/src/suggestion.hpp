#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace korvel {

/// The candidate closest to `word` by edit distance (insertions, deletions, substitutions and
/// swaps of two neighbours each count one), when it is close enough to be a likely slip: one
/// edit for words of up to four characters, two for longer ones. Ties go to the earlier
/// candidate; an exact match is not a suggestion.
[[nodiscard]] std::optional<std::string_view> closest_spelling(
    std::string_view word, std::span<const std::string_view> candidates);

}  // namespace korvel
