/*
 * Tests the text formatting helpers. quoted wraps text in double quotes and escapes quotes,
 * backslashes and control characters, and it escapes combining marks only in Escaped mode.
 * debug_decimal writes doubles with an exponent beyond fixed thresholds, while plain_decimal never
 * uses one.
 */
#include "text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace korvel {
namespace {

TEST(Quoted, EscapesQuotesBackslashesAndEveryControlCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain é", R"("plain é")"},
        {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {std::string("a\0b", 3), R"("a\0b")"},
        {"\x1b[0m\x7f", R"("\u{1b}[0m\u{7f}")"},
        // The C1 controls, U+0080 to U+009F, are two bytes each; U+00A0 is not a control.
        {"a\u0085b\u0080\u009f\u00a0", "\"a\\u{85}b\\u{80}\\u{9f}\u00a0\""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(quoted(text, QuotedMarks::AsThemselves), expected);
        EXPECT_EQ(quoted(text, QuotedMarks::Escaped), expected);
    }
}

TEST(Quoted, EscapesCombiningMarksOnlyWhenAsked) {
    EXPECT_EQ(quoted("e\u0301", QuotedMarks::AsThemselves), "\"e\u0301\"");
    EXPECT_EQ(quoted("e\u0301", QuotedMarks::Escaped), R"("e\u{301}")");
    EXPECT_EQ(quoted("\u0301\u20dd", QuotedMarks::Escaped), R"("\u{301}\u{20dd}")");
}

// Fixed notation covers magnitudes from 1e-5 up to just below 1e16, and whole values keep ".0".
// Infinities and NaN become ".inf", "-.inf" and ".nan".
TEST(DebugDecimal, SwitchesToExponentsAtItsThresholds) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {3.0, "3.0"},
        {1.5, "1.5"},
        {9999999999999998.0, "9999999999999998.0"},  // the largest below 1e16
        {1e16, "1e16"},
        {-1e16, "-1e16"},
        {1.5e17, "1.5e17"},
        {1e-5, "0.00001"},
        {-1e-5, "-0.00001"},
        {9.999999999999999e-6, "9.999999999999999e-6"},
        {1.5e-7, "1.5e-7"},
        {std::numeric_limits<double>::infinity(), ".inf"},
        {-std::numeric_limits<double>::infinity(), "-.inf"},
        {std::numeric_limits<double>::quiet_NaN(), ".nan"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(debug_decimal(value), expected) << value;
    }
}

// Whole values drop the ".0" that debug_decimal keeps, and negative zero keeps its sign.
TEST(PlainDecimal, NeverUsesAnExponent) {
    EXPECT_EQ(plain_decimal(1e20), "100000000000000000000");
    EXPECT_EQ(plain_decimal(1.5e-7), "0.00000015");
    EXPECT_EQ(plain_decimal(-0.0), "-0");
    EXPECT_EQ(plain_decimal(2.0), "2");
}

}  // namespace
}  // namespace korvel
