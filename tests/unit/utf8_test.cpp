/*
 * Table-driven tests that check utf8::decode_lossy, utf8::trim_white_space and utf8::decode_at
 * against expected byte strings. Each case is printed escaped when it fails.
 */
#include "korvel/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(Utf8DecodeLossy, ReplacesEachMaximalIllFormedSubpart) {
    // A truncated but well-started form counts as one replacement. A byte that can never continue
    // a form is replaced alone, e.g. "\xE1\x80\xE2\x82\xAC" gives one U+FFFD and then the euro
    // sign.
    const std::vector<TextCase> cases = {
        {"", ""},
        {"plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a\uFFFD"
         "b"},
        {"\x80\x80", "\uFFFD\uFFFD"},  // lone continuation bytes, one each
        {"\xC0\xAF", "\uFFFD\uFFFD"},  // C0 never leads
        {"\xE2\x82"
         "x",
         "\uFFFD"
         "x"},                                   // truncated three-byte form is one subpart
        {"\xE2\x82", "\uFFFD"},                  // ... also at the very end
        {"\xF0\x9F\x98", "\uFFFD"},              // truncated four-byte form
        {"\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},  // overlong: second byte out of range
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xF5\x80", "\uFFFD\uFFFD"},
        {"\xE1\x80\xE2\x82\xAC", "\uFFFD\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::decode_lossy(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

TEST(Utf8TrimWhiteSpace, RemovesEveryWhiteSpaceCharacterAtBothEnds) {
    // Only the ends are trimmed, so an inner U+2009 stays, and near neighbours such as U+200B or
    // U+180E are kept.
    const std::vector<TextCase> cases = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"  hello\n\n", "hello"},
        {"\r\na b\r\n", "a b"},
        {"\u0085\u00A0\u1680x\u2000\u200A", "x"},
        {"\u2028\u2029\u202F\u205F\u3000x\u3000", "x"},
        {"\u2001 mid \u2009 dle\u2007", "mid \u2009 dle"},
        // Neighbours of White_Space characters that are not in the property.
        {"\u200Bx\u180E", "\u200Bx\u180E"},
        {"\u00A1x\u2030", "\u00A1x\u2030"},
        {"\x1C"
         "x\x1F",
         "\x1C"
         "x\x1F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::trim_white_space(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

TEST(Utf8DecodeAt, ReadsEachLengthAndReplacesIllFormedSubparts) {
    // Byte offsets: 'a' at 0, U+00E9 at 1, U+20AC at 3, U+1F600 at 6, the truncated "\xE2\x82" at
    // 10 (length 2), 'x' at 12, and "\xFF" at 13 (length 1).
    const std::string text = "a\u00E9\u20AC\U0001F600\xE2\x82x\xFF";
    const std::vector<std::pair<std::size_t, utf8::Character>> cases = {
        {0, {U'a', 1}},       {1, {U'\u00E9', 2}}, {3, {U'\u20AC', 3}},  {6, {U'\U0001F600', 4}},
        {10, {U'\uFFFD', 2}}, {12, {U'x', 1}},     {13, {U'\uFFFD', 1}},
    };
    for (const auto& [at, expected] : cases) {
        const utf8::Character found = utf8::decode_at(text, at);
        EXPECT_EQ(found.code_point, expected.code_point) << at;
        EXPECT_EQ(found.length, expected.length) << at;
    }
}

}  // namespace
}  // namespace korvel
