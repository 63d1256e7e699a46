/*
 * Checks that PatternCache::compiled keeps one stored result per pattern text, success or compile
 * error, equal to what Pattern::compile gives. It also checks that the reference it returns stays
 * valid and at the same address as more texts are added.
 */
#include "korvel/pattern_cache.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

TEST(PatternCache, GivesWhatCompilingGivesAndCompilesEachTextOnce) {
    PatternCache cache;
    const auto& number = cache.compiled("n=(\\d+)");
    const auto& word = cache.compiled("n=(\\w+)");
    const auto& broken = cache.compiled("n=(\\d+");
    // Later entries may rehash the table; the earlier ones must stay where they are.
    for (int i = 0; i < 100; ++i) {
        [[maybe_unused]] const auto& filler = cache.compiled(std::string(i + 1, 'f'));
    }

    ASSERT_TRUE(number.has_value());
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(number->source(), "n=(\\d+)");
    EXPECT_EQ(word->source(), "n=(\\w+)");
    // The same address on a second request shows the stored entry is returned instead of a fresh
    // compile.
    EXPECT_EQ(&cache.compiled("n=(\\d+)"), &number);
    EXPECT_EQ(&cache.compiled("n=(\\w+)"), &word);

    // Failures are cached too, with the same error Pattern::compile reports for that text.
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error(), Pattern::compile("n=(\\d+").error());
    EXPECT_EQ(&cache.compiled("n=(\\d+"), &broken);
}

}  // namespace
}  // namespace korvel
