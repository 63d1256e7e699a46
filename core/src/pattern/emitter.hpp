#pragma once

#include <cstdint>
#include <vector>

#include "pattern/syntax_tree.hpp"
#include "pattern/translated_pattern.hpp"

namespace korvel::pattern_engine {

/// Most loops one pattern may give an iteration check (PCRE2 numbers callouts up to 255).
inline constexpr std::uint32_t max_iteration_checks = 255;

/// The capturing groups of an emitted pattern by their PCRE2 numbers: the user's own, and the
/// hidden ones that iteration checks read.
struct CaptureLayout {
    /// The PCRE2 number of each of the user's groups, in the user's order.
    std::vector<std::uint32_t> user_groups;
    /// For iteration check k (at index k - 1), the PCRE2 number of the hidden group that marks
    /// where its loop starts; the next group marks where the current iteration starts.
    std::vector<std::uint32_t> loop_starts;
};

/// A pattern in PCRE2 syntax, ready to compile, and where its groups are.
struct EmittedPattern {
    TranslatedPattern text;
    CaptureLayout captures;
};

/// Writes the PCRE2 pattern for a parsed one, in one pass: the tree, with an iteration check
/// around each loop that needs one.
[[nodiscard]] EmittedPattern emit(const ParsedPattern& parsed);

}  // namespace korvel::pattern_engine
