/*
 * Suggests the likely intended spelling of a mistyped word. Each candidate is scored by its edit
 * distance from the word, and the nearest one within a tolerance set by the candidate's length is
 * kept. Words longer than a fixed bound get no suggestion.
 */
#include "suggestion.hpp"

#include <algorithm>
#include <vector>

namespace korvel {
namespace {

/// Words far longer than any candidate are never slips; this also bounds the table below.
constexpr std::size_t kLongestCompared = 64;

// Builds a (|a|+1)×(|b|+1) table where at(i, j) is the distance between the first i bytes of a and
// the first j bytes of b; bytes are compared, not characters.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    const std::size_t columns = b.size() + 1;
    std::vector<std::size_t> table((a.size() + 1) * columns);
    auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return table[i * columns + j]; };
    for (std::size_t i = 0; i <= a.size(); ++i) {
        at(i, 0) = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        at(0, j) = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t best = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + change});
            // A swap of two neighbours costs one: "ab" against "ba" scores 1 here instead of 2 by
            // substitutions.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                best = std::min(best, at(i - 2, j - 2) + 1);
            }
            at(i, j) = best;
        }
    }
    return at(a.size(), b.size());
}

}  // namespace

std::optional<std::string_view> closest_spelling(std::string_view word,
                                                 std::span<const std::string_view> candidates) {
    // This keeps the word's side of the table at 65 rows at most.
    if (word.size() > kLongestCompared) {
        return std::nullopt;
    }
    std::optional<std::string_view> best;
    std::size_t best_distance = 0;
    for (const std::string_view candidate : candidates) {
        // The tolerance follows the candidate's length: "stpe" is one edit from "step" (4
        // characters, 1 allowed) and is suggested.
        const std::size_t allowed = candidate.size() <= 4 ? 1 : 2;
        const std::size_t distance = edit_distance(word, candidate);
        if (distance == 0 || distance > allowed) {
            continue;
        }
        // Strict less-than keeps the earlier candidate on ties.
        if (!best || distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace korvel
