#include "suggestion.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>

namespace korvel {
namespace {

constexpr std::array<std::string_view, 6> kKeys{"name",       "timeout", "interpreters",
                                                "parameters", "steps",   "results"};

TEST(ClosestSpelling, SuggestsOnlyLikelySlips) {
    struct Case {
        std::string_view word;
        std::optional<std::string_view> suggestion;
    };
    const std::array<Case, 10> cases{{
        {"timout", "timeout"},   // a letter left out
        {"stpes", "steps"},      // two letters swapped count once
        {"resluts", "results"},  // likewise
        {"nmae", "name"},        // a swap within a short word
        {"nam", "name"},
        {"nm", std::nullopt},    // two edits are too many for a short word
        {"steps", std::nullopt},  // an exact match is no slip
        {"stage", std::nullopt},
        {"parametersss", "parameters"},  // two edits are fine for a long one
        {"paramsxyz", std::nullopt},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(closest_spelling(c.word, kKeys), c.suggestion) << c.word;
    }
}

}  // namespace
}  // namespace korvel
