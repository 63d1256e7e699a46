/*
 * Unit tests for Pattern that cover compiling, `find` from an offset, `find_all`, `capture_count`,
 * and the exact error text for refused patterns. Most tests are tables of pattern, subject and
 * expected group texts. `expect_matches` runs each row through `first_match`, which compiles the
 * pattern, finds the first match and cuts each group's span out of the subject. Later tests check
 * that searches over long subjects either finish or fail with a named limit, and that matches do
 * not depend on how a search is split. The last test calls `pattern_engine::translate` directly to
 * check the rewritten pattern text.
 */
#include "korvel/pattern.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pattern/translation.hpp"

namespace korvel {
namespace {

// Marker for a group that took no part in the match, so the expected vector can tell it apart from
// a group that matched empty text.
constexpr std::string_view unset = "<unset>";

/// The text of every group of the first match, `unset` for a group that took no part; empty
/// when nothing matches.
std::vector<std::string> first_match(std::string_view pattern, std::string_view subject) {
    const auto compiled = Pattern::compile(pattern);
    // EXPECT rather than ASSERT, because the gtest ASSERT macros return with no value and so work
    // only in void functions. The failure is still recorded, and the early return below yields an
    // empty vector.
    EXPECT_TRUE(compiled.has_value()) << compiled.error();
    if (!compiled) {
        return {};
    }
    // The result has two layers. The outer value is missing on an engine error, and the inner one
    // is empty when nothing matches.
    const auto found = compiled->find(subject);
    EXPECT_TRUE(found.has_value());
    // An empty vector stands for "no match", the same convention as `MatchCase::groups`. An engine
    // error also lands here, after the EXPECT above has already failed.
    if (!found || !*found) {
        return {};
    }
    std::vector<std::string> texts;
    for (const auto& group : (*found)->groups) {
        // Spans are byte offsets into the subject. For `(\d+)(x)?` on "12`, group 0 is {0,2},
        // giving "12", and group 2 is unset.
        texts.emplace_back(group ? subject.substr(group->begin, group->end - group->begin) : unset);
    }
    return texts;
}

// One table row: the pattern, the subject, and the expected texts in order, whole match first and
// then each capturing group.
struct MatchCase {
    std::string_view pattern;
    std::string_view subject;
    std::vector<std::string> groups;  // empty: no match
};

// Rows are checked independently, so one failing row does not hide the others, and each failure
// prints its pattern and subject.
void expect_matches(const std::vector<MatchCase>& cases) {
    for (const MatchCase& row : cases) {
        EXPECT_EQ(first_match(row.pattern, row.subject), row.groups)
            << "pattern: " << row.pattern << "\nsubject: " << row.subject;
    }
}

// `\w` takes in combining marks, join controls and connector punctuation, and `\d` takes only
// decimal digits, so superscript two is refused. `caf\b` fails inside "café" because é is a word
// character. `(\w)\Bé` matches "fé", capturing "f".
TEST(Pattern, PerlClassesAndBoundariesAreUnicode) {
    expect_matches({
        {R"(\w+)", "héllo wörld", {"héllo"}},
        {R"(\w+)", "e\u0301x y", {"e\u0301x"}},              // combining mark
        {R"(\w+)", "a\u200Db\u203Fc", {"a\u200Db\u203Fc"}},  // join control, connector
        {R"(\W+)", "ab, é", {", "}},
        {R"(\d+)", "x१२३y", {"१२३"}},  // Devanagari digits
        {R"(\d)", "²", {}},            // a digit, but not a decimal one
        {R"(a\s+b)", "a\u00A0\u3000b", {"a\u00A0\u3000b"}},
        {R"(\S+)", "\u3000ab\u00A0", {"ab"}},
        {R"(\bé\w*)", "café élan", {"élan"}},
        {R"(caf\b)", "café", {}},
        {R"((\w)\Bé)", "café", {"fé", "f"}},
        {R"(\b)", "éa", {""}},
        {R"(\pL+)", "1Ωé2", {"Ωé"}},
        {R"(\PL+)", "ab12c", {"12"}},
        {R"(\p{Greek}+)", "abγδ", {"γδ"}},
        {R"(\P{Greek}+)", "γδab", {"ab"}},
        {R"(\p{Letter}+)", "1xé", {"xé"}},
        {R"(\p{Uppercase_Letter})", "aÉ", {"É"}},
    });
}

TEST(Pattern, BracketClassesHoldUnicodeAndNegatedClasses) {
    expect_matches({
        {R"([\w-]+)", ",é-1,", {"é-1"}},
        {R"([\d\s]+)", "x१ 2x", {"१ 2"}},
        {R"([^\d]+)", "12ab3", {"ab"}},
        {R"([\D]+)", "12ab3", {"ab"}},
        {R"([^\D]+)", "ab१2c", {"१2"}},
        {R"([^\s]+)", "\u3000x\u00A0", {"x"}},
        {R"([^\W]+)", ", é1,", {"é1"}},
        {R"([a\W]+)", "xa, é", {"a, "}},
        {R"([^a\W]+)", "a,bcé a", {"bcé"}},
        {R"([[:alpha:]]+)", "éab1", {"ab"}},  // POSIX classes are ASCII only
        {R"([[:^alpha:]]+)", "abé1c", {"é1"}},
        {R"([[:digit:][:space:]]+)", "a1 2\u00A0", {"1 2"}},
        {R"([\p{Greek}\d]+)", "aγ1b", {"γ1"}},
        {R"([]a]+)", "b]a]", {"]a]"}},
        {R"([^]a]+)", "]ab", {"b"}},
        {R"([a-]+)", "b-a-", {"-a-"}},
        {R"([à-ä]+)", "zâä", {"âä"}},
        {R"([\x{41}-\u0043]+)", "zABCD", {"ABC"}},
        {R"([.*+?(){}|^$#])", "a#", {"#"}},
    });
}

// Each of the six hex escape spellings yields one code point, spelling "ABCDEF". Dot matches `\r`
// and the two-byte é but not `\n`. The empty pattern matches empty text at offset 0.
TEST(Pattern, EscapesAndDot) {
    expect_matches({
        {R"(\x41\x{42}\u0043\u{44}\U00000045\U{46})", "ABCDEF", {"ABCDEF"}},
        {R"(\a\f\t\n\r\v)", "\a\f\t\n\r\v", {"\a\f\t\n\r\v"}},
        {R"(\.\*\+\?\(\)\[\]\{\}\|\^\$\\\#\-\&\~)",
         R"(.*+?()[]{}|^$\#-&~)",
         {R"(.*+?()[]{}|^$\#-&~)"}},
        {R"(a]}#)", "a]}#", {"a]}#"}},
        {R"(\Aab\z)", "ab", {"ab"}},
        {R"(a.b)", "a\rb", {"a\rb"}},
        {R"(a.b)", "a\nb", {}},
        {R"(a.c)", "aéc", {"aéc"}},
        {"", "abc", {""}},
    });
}

// Without (?m), `$` matches only at the very end, not before a final line feed. With (?m), `^`
// also matches after a final line feed, giving an empty match at offset 2 of "a\n". A flag set
// inside a group lasts to the group's end. (?x) drops blanks and `#` comments up to the newline.
// (?U) swaps greedy and lazy.
TEST(Pattern, AnchorsAndFlags) {
    expect_matches({
        {"a$", "a\n", {}},  // '$' only at the very end
        {R"(a\z)", "a\n", {}},
        {"(?m)a$", "a\n", {"a"}},
        {"^b", "a\nb", {}},
        {"(?m)^b$", "a\nb\nc", {"b"}},
        {R"((?m)^x?\z)", "a\n", {""}},  // '^' after a final line feed
        {"(?im)^B$", "a\nb", {"b"}},
        {"(?i)σ+", "Σσς", {"Σσς"}},
        {"(?i)k", "\u212A", {"\u212A"}},
        {"(?i:a)b", "AB", {}},
        {"(?i:a)b", "Ab", {"Ab"}},
        {"(?i)a(?-i)b", "AB", {}},
        {"(a(?i)b)c", "aBC", {}},
        {"(a(?i)b)c", "aBc", {"aBc", "aB"}},
        {"(?s)a.b", "a\nb", {"a\nb"}},
        {"(?s-s)a.b", "a\nb", {}},
        {"(?x) a b # comment ) (\n c", "abc", {"abc"}},
        {R"((?x)a\ b[ \ ])", "a b ", {"a b "}},  // an escaped blank counts, in brackets too
        {"(?x:a b)c d", "abc d", {"abc d"}},
        {"(?x)(?-x)a b", "a b", {"a b"}},
        {"(?U)a+", "aaa", {"a"}},
        {"(?U)a+?", "aaa", {"aaa"}},
        {"(?U:a*)a", "aaa", {"a"}},
    });
}

// The earliest start wins first, then the first alternative that matches there. "a|ab" gives "a",
// but "b|ab" on "ab" gives "ab", because a match at 0 beats one at 1. A repeated group keeps its
// last iteration: `(1|2)+` on "x212" captures "2".
TEST(Pattern, LeftmostFirstAlternationRepetitionAndGroups) {
    expect_matches({
        {"a|ab", "ab", {"a"}},
        {"ab|a", "ab", {"ab"}},
        {"b|ab", "ab", {"ab"}},
        {"a.*b", "aXbXb", {"aXbXb"}},
        {"a.*?b", "aXbXb", {"aXb"}},
        {"a{2}", "aaaa", {"aa"}},
        {"a{2,3}", "aaaa", {"aaa"}},
        {"a{2,3}?", "aaaa", {"aa"}},
        {"a{2,}", "aaaa", {"aaaa"}},
        {"a??b", "ab", {"ab"}},
        // A group whose first item starts with a digit is a group, not a call.
        {"([0-9a-f]{4})", "id=0c3f", {"0c3f", "0c3f"}},
        {"(1|2)+", "x212", {"212", "2"}},
        {R"((a)(?:b)(?P<n>c)(?<m>d))", "abcd", {"abcd", "a", "c", "d"}},
        {"(a)|(b)", "b", {"b", std::string(unset), "b"}},
        {R"((\d+)(x)?)", "12", {"12", "12", std::string(unset)}},
        {"()", "a", {"", ""}},
    });
}

// Only capturing groups count, named ones included. Non-capturing and flag groups are excluded,
// and so is the whole match, so the third pattern counts 4.
TEST(Pattern, CountsCapturingGroups) {
    for (const auto& [pattern, count] :
         std::vector<std::pair<std::string_view, std::size_t>>{{"abc", 0},
                                                               {"(?:a)(?i:b)", 0},
                                                               {R"((a)(?P<x>b)(?<y>c)(?:(d)))", 4},
                                                               {"(a*)*(b)", 2}}) {
        const auto compiled = Pattern::compile(pattern);
        ASSERT_TRUE(compiled.has_value()) << compiled.error();
        EXPECT_EQ(compiled->capture_count(), count) << pattern;
    }
}

TEST(Pattern, FindStartsAtOffsetAndFindAllSkipsPastEmptyMatches) {
    const auto boundary = Pattern::compile(R"(\bb)");
    ASSERT_TRUE(boundary.has_value());
    // At offset 1 of "ab b", `\b` sees the 'a' before offset 1. Position 1 is therefore not a
    // boundary, and the first match is the 'b' at 3.
    const auto after_start = boundary->find("ab b", 1);
    ASSERT_TRUE(after_start.has_value() && after_start->has_value());
    EXPECT_EQ((*after_start)->whole(), (Span{3, 4}));  // \b still sees the 'a' before offset 1

    const auto caret = Pattern::compile("^a");
    ASSERT_TRUE(caret.has_value());
    // An offset does not make a new start of text, so `^` cannot match at 1. The result holds no
    // error and no match.
    const auto not_at_start = caret->find("aa", 1);
    ASSERT_TRUE(not_at_start.has_value());
    EXPECT_FALSE(not_at_start->has_value());

    // Gathers the whole-match span of every match `find_all` reports.
    const auto spans = [](std::string_view pattern, std::string_view subject) {
        const auto matches = Pattern::compile(pattern)->find_all(subject);
        std::vector<Span> found;
        for (const Match& match : matches.value()) {
            found.push_back(match.whole());
        }
        return found;
    };
    EXPECT_EQ(spans(R"(\d+)", "1 22 333"), (std::vector<Span>{{0, 1}, {2, 4}, {5, 8}}));
    // é takes bytes 0 to 2. After the empty match at 0, the search moves past the whole character
    // to 2, never to the middle byte 1, and ends with an empty match at 3.
    EXPECT_EQ(spans("x*", "éa"), (std::vector<Span>{{0, 0}, {2, 2}, {3, 3}}));
    // An empty match at 3 is still reported directly after the non-empty match ending at 3.
    EXPECT_EQ(spans("a*", "baa"), (std::vector<Span>{{0, 0}, {1, 3}, {3, 3}}));
}

TEST(Pattern, RefusedPatternsAreDescribedWithAMarker) {
    // Builds the expected report: a header, the pattern indented four spaces, then the marker
    // padding and a caret under the fault. The padding counts characters, not bytes ("é(" needs
    // one space), and copies tabs ("\t(" needs "\t") so the caret lines up.
    const auto text = [](std::string_view shown, std::string_view marker, std::string_view error) {
        return "regex parse error:\n    " + std::string(shown) + "\n    " + std::string(marker) +
               "^\nerror: " + std::string(error);
    };
    const std::string look_around =
        "look-around, including look-ahead and look-behind, is not supported";
    const std::string backreference = "backreferences are not supported";
    const std::string recursion = "recursion and subroutine calls are not supported";
    const std::string part_of_character =
        "with Unicode off, this could match part of a UTF-8 character; turn it on with (?u)";
    // The caret marks where each construct starts. For `(a)\1` the padding is three spaces,
    // putting the caret under the backslash at column 3.
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {"(", text("(", "", "unclosed group")},
        {"a(b", text("a(b", " ", "unclosed group")},
        {"a)", text("a)", " ", "unopened group")},
        {"[a", text("[a", "", "unclosed character class")},
        {"é(", text("é(", " ", "unclosed group")},
        {"\t(", text("\t(", "\t", "unclosed group")},
        {"a(?=b)", text("a(?=b)", " ", look_around)},
        {"a(?!b)", text("a(?!b)", " ", look_around)},
        {"(?<=a)b", text("(?<=a)b", "", look_around)},
        {"(?<!a)b", text("(?<!a)b", "", look_around)},
        {"a(*pla:b)", text("a(*pla:b)", " ", look_around)},
        {R"((a)\1)", text(R"((a)\1)", "   ", backreference)},
        {R"((a)\g{1})", text(R"((a)\g{1})", "   ", backreference)},
        {R"((?<n>a)\k<n>)", text(R"((?<n>a)\k<n>)", "       ", backreference)},
        {"(?P<n>a)(?P=n)", text("(?P<n>a)(?P=n)", "        ", backreference)},
        {"(a)(?1)", text("(a)(?1)", "   ", recursion)},
        {"(?0)", text("(?0)", "", recursion)},
        {"(?<n>a)(?&n)", text("(?<n>a)(?&n)", "       ", recursion)},
        {R"((a)\g<1>)", text(R"((a)\g<1>)", "   ", recursion)},
        {"(?>a)", text("(?>a)", "", "atomic groups are not supported")},
        {"a++", text("a++", "  ", "possessive quantifiers are not supported")},
        {"a{1,2}+", text("a{1,2}+", "      ", "possessive quantifiers are not supported")},
        {R"(\K)", text(R"(\K)", "", R"(resetting the match start with \K is not supported)")},
        {R"(a\G)", text(R"(a\G)", " ", R"(the \G anchor is not supported)")},
        {R"(\Qa\E)", text(R"(\Qa\E)", "", R"(quoting with \Q...\E is not supported)")},
        {"(?(1)a|b)", text("(?(1)a|b)", "", "conditionals are not supported")},
        {"(?C1)a", text("(?C1)a", "", "callouts are not supported")},
        {"a(*PRUNE)b", text("a(*PRUNE)b", " ",
                            "backtracking control verbs and (*...) options are not supported")},
        {R"(\Z)", text(R"(\Z)", "", "unrecognized escape sequence")},
        {R"(\b{middle})", text(R"(\b{middle})", "", "unrecognized word boundary assertion")},
        {R"(a\b{start)", text(R"(a\b{start)", " ", "unclosed word boundary assertion")},
        {R"(\b{3,2})", text(R"(\b{3,2})", "  ", "numbers out of order in {} quantifier")},
        {"(?x)[ ]", text("(?x)[ ]", "    ", "unclosed character class")},
        {"*a", text("*a", "", "repetition operator missing expression")},
        {"a**", text("a**", "  ", "repetition operator missing expression")},
        {"^{70000}", text("^{70000}", " ", "number too big in {} quantifier")},
        {"^**", text("^**", "  ", "repetition operator missing expression")},
        {"a{2", text("a{2", " ", "unclosed counted repetition")},
        {"a{,2}", text("a{,2}", " ", "invalid counted repetition")},
        {"[z-a]", text("[z-a]", " ", "character class range is out of order")},
        {R"([\d-z])", text(R"([\d-z])", "   ", "invalid character class range")},
        {"[a[b]]", text("[a[b]]", "  ", "nested character classes are not supported")},
        {"[a&&b]", text("[a&&b]", "  ", "character class set operations are not supported")},
        {"[[:word]]", text("[[:word]]", " ", "nested character classes are not supported")},
        {"[[:alfa:]]", text("[[:alfa:]]", " ", "unknown POSIX character class name")},
        {R"([\b])", text(R"([\b])", " ", "assertions are not allowed in a character class")},
        {R"(\x{D800})",
         text(R"(\x{D800})", "", "hexadecimal escape is not a Unicode scalar value")},
        {R"(\x4)", text(R"(\x4)", "", "invalid hexadecimal escape")},
        {"(?y)", text("(?y)", "  ", "unrecognized flag")},
        // With Unicode off, what could match a lone byte of a multi-byte character.
        {R"((?-u:\xFF))", text(R"((?-u:\xFF))", "     ", part_of_character)},
        {R"((?-u)\x{E9})", text(R"((?-u)\x{E9})", "     ", part_of_character)},
        {R"((?-u)\W)", text(R"((?-u)\W)", "     ", part_of_character)},
        {"(?-u)a.", text("(?-u)a.", "      ", part_of_character)},
        {"(?-u)[^a]", text("(?-u)[^a]", "     ", part_of_character)},
        {"(?-u)[aé]", text("(?-u)[aé]", "       ", part_of_character)},
        {R"((?-u)[a\D])", text(R"((?-u)[a\D])", "       ", part_of_character)},
        {"(?-u)[[:^alpha:]]", text("(?-u)[[:^alpha:]]", "      ", part_of_character)},
        {"(?-u)(?u)a(?-u:.)", text("(?-u)(?u)a(?-u:.)", "               ", part_of_character)},
        {"(?i-)", text("(?i-)", "    ", "missing flag")},
        {"(?<1>a)", text("(?<1>a)", "   ", "invalid capture group name")},
        // Faults that PCRE2 finds are marked at the construct in the pattern as written.
        {R"(a\p{Foo})", text(R"(a\p{Foo})", " ", "unknown property after \\P or \\p")},
        {R"(a\p{gcb=Foo})", text(R"(a\p{gcb=Foo})", " ", "unknown property after \\P or \\p")},
        {"a{3,2}", text("a{3,2}", " ", "numbers out of order in {} quantifier")},
        {"(?<n>a)(?<n>b)",
         text("(?<n>a)(?<n>b)", "       ",
              "two named subpatterns have the same name (PCRE2_DUPNAMES not set)")},
    };
    // Every pattern must be refused, with exactly the expected text.
    for (const auto& [pattern, expected] : cases) {
        const auto compiled = Pattern::compile(pattern);
        ASSERT_FALSE(compiled.has_value()) << pattern;
        EXPECT_EQ(compiled.error(), expected);
    }
}

TEST(Pattern, TooLongGroupNameIsMarkedWhereTheNameEnds) {
    // One character over the 32-code-unit limit stated in the message.
    const std::string name(33, 'n');
    const std::string pattern = "a(?P<" + name + ">x)";
    // "a(?P<" is 5 characters, so the padding is 5 + 33 = 38 and the caret falls on the `>` that
    // ends the name.
    EXPECT_EQ(Pattern::compile(pattern).error(),
              "regex parse error:\n    " + pattern + "\n    " + std::string(5 + name.size(), ' ') +
                  "^\nerror: subpattern name is too long (maximum 32 code units)");
}

// Hex digits past the largest code point saturate instead of wrapping around to a small one.
TEST(Pattern, LongHexEscapesAreRefusedWhateverTheirLowDigits) {
    // `\x{110000}` is one past the largest code point. The other three hold digits past 64 bits,
    // and their low digits alone would give a small valid value such as 0x41.
    for (const std::string_view pattern :
         {R"(\x{110000})", R"(\x{100000000000000041})", R"(\x{FFFFFFFF00000041})",
          R"([\x{10000000000000000061}])"}) {
        const auto compiled = Pattern::compile(pattern);
        ASSERT_FALSE(compiled.has_value()) << pattern;
        EXPECT_TRUE(compiled.error().ends_with("hexadecimal escape is not a Unicode scalar value"))
            << compiled.error();
    }
    // Leading zeros are allowed however many there are, because the value they give is still 0x41.
    EXPECT_TRUE(Pattern::compile(R"(\x{00000000000000000041})").has_value());
}

TEST(Pattern, MultiLinePatternIsMarkedBelowTheLineHoldingTheFault) {
    // Each pattern line is indented four spaces. The caret goes on its own line under the line
    // with the fault, at the column within that line, and the lines after it follow.
    EXPECT_EQ(Pattern::compile("(?x)\n  a(?=b)\n  c").error(),
              "regex parse error:\n"
              "    (?x)\n"
              "      a(?=b)\n"
              "       ^\n"
              "      c\n"
              "error: look-around, including look-ahead and look-behind, is not supported");
}

TEST(Pattern, OversizedPatternReportsTheSizeLimit) {
    // A million copies of "ab" exceed the size limit. That error is plain text, without the marker
    // layout.
    EXPECT_EQ(Pattern::compile("(?:(?:ab){1000}){1000}").error(),
              "Compiled regex exceeds size limit of 65536 bytes.");
}

TEST(Pattern, RunawayBacktrackingFailsInsteadOfHanging) {
    const auto nested = Pattern::compile("(a+)+$");
    ASSERT_TRUE(nested.has_value());
    // Nested repetition on 40 'a's followed by 'b' backtracks exponentially. The search returns an
    // error naming the pattern rather than running on.
    EXPECT_EQ(nested->find(std::string(40, 'a') + "b").error(),
              "pattern '(a+)+$' exceeded the matching limit");
}

// The first positions of every run of x cost the engine just under its matching limit, which
// applies to each start position afresh: without a bound on the whole search, the time would
// grow with the subject (seconds here, hours on a large output).
TEST(Pattern, BacktrackingAtEveryPositionEndsWithinTheSearchBudget) {
    std::string subject;
    // 400 runs of 22 'x's, separated by spaces.
    for (int run = 0; run < 400; ++run) {
        subject += std::string(22, 'x') + " ";
    }
    // The y at the end keeps the engine from ruling the subject out before trying it.
    subject += "y";
    const auto nested = Pattern::compile("(x+x+)+y");
    ASSERT_TRUE(nested.has_value());
    // `find` and `find_all` must both stop with the same limit error.
    const auto found = nested->find(subject);
    ASSERT_FALSE(found.has_value());
    EXPECT_EQ(found.error(), "pattern '(x+x+)+y' exceeded the matching limit");
    const auto all = nested->find_all(subject);
    ASSERT_FALSE(all.has_value());
    EXPECT_EQ(all.error(), "pattern '(x+x+)+y' exceeded the matching limit");
}

// Backtracking once per byte after the match is linear work, however long the output: a fixed
// limit per start position refused these once more than about 10 MB followed the match.
TEST(Pattern, LinearBacktrackingOverALargeOutputIsNotRefused) {
    // The match ends within the first 13 bytes, and 24 million bytes follow. In the first two
    // cases group 1 is " v1 " at {5,9`. With the space moved out of the group, it is "v1 " at
    // {6,9}.
    const std::string subject = "START v1 END " + std::string(24'000'000, 'x');
    const std::vector<std::pair<std::string_view, Span>> cases = {
        {"START(.*)END", {5, 9}},
        {"START(.*?)END", {5, 9}},
        {"(?s)START (.*)END", {6, 9}},
    };
    for (const auto& [source, group] : cases) {
        const auto pattern = Pattern::compile(source);
        ASSERT_TRUE(pattern.has_value()) << source;
        const auto found = pattern->find(subject);
        ASSERT_TRUE(found.has_value()) << source << ": " << found.error();
        ASSERT_TRUE(found->has_value()) << source;
        // `groups[1]` is the first capturing group, because `groups[0]` is the whole match.
        EXPECT_EQ((*found)->groups[1], group) << source;
    }
}

// A search tries its start positions in windows, one call of the engine each. A match must not
// depend on where a window ends: one that starts in a window and ends past it, one that starts
// just past it, and one whose assertion reads the character before the window.
TEST(Pattern, MatchesDoNotDependOnWhereASearchWindowEnds) {
    // Five bytes, so that window ends fall inside characters; it ends in a word character.
    const std::string filler = "\u20AC\u00E9";
    std::string subject;
    for (int i = 0; i < 30'000; ++i) {
        subject += filler;
    }
    // Byte offset of "k12k", 30,000 fillers of 5 bytes, so 150,000.
    const std::size_t token = subject.size();
    subject += "k12k";
    for (int i = 0; i < 100; ++i) {
        subject += filler;
    }
    // `match_begin` is where the whole match is expected to start.
    const struct {
        std::string_view pattern;
        std::size_t match_begin;  // npos: the first filler at or after the search's start
    } cases[] = {
        {"k\\d+k", token},
        {"\\Bk\\d+k", token},
        {"\u00E9k\\d+k", token - 2},
        {"(?:\u20AC\u00E9)+k\\d+k", std::string::npos},
    };
    for (const auto& [source, match_begin] : cases) {
        const auto pattern = Pattern::compile(source);
        ASSERT_TRUE(pattern.has_value()) << source;
        // Both characters of the filler start a search in turn.
        for (std::size_t before = 5; before < 1500; before += before % 5 == 0 ? 2 : 3) {
            const std::size_t start = token - before;
            const auto found = pattern->find(subject, start);
            ASSERT_TRUE(found.has_value() && found->has_value()) << source << " from " << start;
            // Rounds `before` down to whole fillers. For before = 7 the start sits in the é of the
            // filler at token-10, so the first filler at or after the start is at token-5. For
            // before = 10 it is the start itself.
            const std::size_t first_filler = token - before / filler.size() * filler.size();
            const Span expected{match_begin == std::string::npos ? first_filler : match_begin,
                                token + 4};
            EXPECT_EQ((*found)->whole(), expected) << source << " from " << start;
        }
        // The whole subject holds exactly one match, and it ends right after "k12k".
        const auto all = pattern->find_all(subject);
        ASSERT_TRUE(all.has_value()) << source;
        ASSERT_EQ(all->size(), 1U) << source;
        EXPECT_EQ(all->front().whole().end, token + 4) << source;
    }
}

TEST(Pattern, DeepBacktrackingOnLongSubjectStillMatches) {
    const std::string subject(2'000'000, 'x');
    // The group repeats once per byte, two million times. The search must still return the whole
    // subject as a single match, not an error.
    const auto found = Pattern::compile(R"((.|\n)*)")->find(subject);
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_EQ((*found)->whole(), (Span{0, subject.size()}));
}

TEST(Pattern, PlaceholderPattern) {
    constexpr std::string_view placeholder = R"(\{\{\s*inputs\.(\w+)\s*\}\})";
    // `\s` becomes `\p{White_Space}`, and `\w` becomes a bracket of Unicode properties, so the
    // engine receives explicit Unicode classes.
    EXPECT_EQ(
        pattern_engine::translate(placeholder)->text.text(),
        R"(\{\{\p{White_Space}*inputs\.([\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\p{Join_Control}]+))"
        R"(\p{White_Space}*\}\})");
    // "Inputs" fails because matching is case-sensitive. "a.b" and "a-b" fail because `\w+` stops
    // at '.' or '-', and `\s*\}\}` cannot match from there.
    expect_matches({
        {placeholder, "x {{ inputs.name }} y", {"{{ inputs.name }}", "name"}},
        {placeholder, "{{inputs.é_1}}", {"{{inputs.é_1}}", "é_1"}},
        {placeholder, "{{\u3000inputs.a\n}}", {"{{\u3000inputs.a\n}}", "a"}},
        {placeholder, "{{ Inputs.a }}", {}},
        {placeholder, "{{ inputs.a.b }}", {}},
        {placeholder, "{{ inputs.a-b }}", {}},
    });
}

}  // namespace
}  // namespace korvel
