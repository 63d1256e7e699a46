#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "pattern/character_sets.hpp"

namespace korvel::pattern_engine {

/// One value of Grapheme_Cluster_Break, Word_Break or Sentence_Break, which PCRE2 does not
/// know. Names are written loosely (lower case, no separators).
struct BreakValue {
    std::string_view property;    // "gcb", "wb" or "sb"
    std::string_view short_name;  // such as "ri"
    std::string_view long_name;   // such as "regionalindicator"
    std::size_t first = 0;        // the value's ranges in `break_value_ranges()`
    std::size_t count = 0;
};

/// Every value of the three properties (generated from the Unicode data files by
/// scripts/generate_break_properties.py).
[[nodiscard]] std::span<const BreakValue> break_values();

/// The code points of each value, sorted, without overlaps and without surrogates.
[[nodiscard]] std::span<const CodePointRange> break_value_ranges();

}  // namespace korvel::pattern_engine
