// Behaviour of the pattern syntax as a Perl-derived, Unicode-aware, leftmost-first engine shows
// it: each row gives the byte spans of the first match and of every group ("-" for a group that
// took no part), or "no match".
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "korvel/pattern.hpp"

namespace korvel {
namespace {

using namespace std::string_view_literals;

// One row: a pattern, a subject, and the text first_match_spans should return for them.
struct ConformanceCase {
    std::string_view pattern;
    std::string_view subject;
    std::string_view expected;
};

/// The spans of the first match as "begin..end", one per group, or why there are none.
std::string first_match_spans(std::string_view pattern, std::string_view subject) {
    // Compile and search errors are turned into the returned text, so a row that expects spans
    // fails with the error in view and the other rows still run.
    const auto compiled = Pattern::compile(pattern);
    if (!compiled) {
        return "compile error: " + compiled.error();
    }
    // find can fail with an error, or succeed with no match; the two are checked in that order.
    const auto found = compiled->find(subject);
    if (!found) {
        return "search error: " + found.error();
    }
    if (!*found) {
        return "no match";
    }
    // The spans are joined by single spaces. The first is the whole match and the rest are groups
    // in the order of their opening parentheses, named ones included: "(a|ab)(c|bcd)" on "abcd"
    // gives "0..4 0..1 1..4".
    std::string spans;
    for (const auto& group : (*found)->groups) {
        spans += spans.empty() ? "" : " ";
        // Offsets count bytes of UTF-8 and end is exclusive, so "é" alone is 0..2 and an empty
        // match is 0..0. A group that took no part is empty and printed as "-".
        spans += group ? std::to_string(group->begin) + ".." + std::to_string(group->end) : "-";
    }
    return spans;
}

void expect_conformance(const std::vector<ConformanceCase>& cases) {
    for (const ConformanceCase& row : cases) {
        // Each row failure reports its pattern and subject, since a list has no other name for the
        // row.
        EXPECT_EQ(first_match_spans(row.pattern, row.subject), row.expected)
            << "pattern: " << row.pattern << "\nsubject: " << row.subject;
    }
}

// Offsets count bytes: "Δέλτα" is five two-byte letters, so \w+ gives 0..10. \d takes only decimal
// digits of any script, so superscripts, fractions and Roman numerals fail. \B never falls inside
// a character, so it fails on "é" yet matches at 0 in "". \b{start-half} matches in an empty text
// where \b{start} does not.
TEST(PatternConformance, PerlClassesAndBoundariesAreUnicode) {
    expect_conformance({
        {R"(\w+)", "Δέλτα!", "0..10"},
        {R"(\w)", "\u0301", "0..2"},     // a combining mark alone
        {R"(\w+)", "a\u200Db", "0..5"},  // zero width joiner
        {R"(\w+)", "x\u203Fy", "0..5"},  // connector punctuation
        {R"(\w+)", "٣٤", "0..4"},        // Arabic-Indic digits
        {R"(\w)", "→", "no match"},
        {R"(\W)", "é", "no match"},
        {R"(\W+)", "a→ b", "1..5"},
        {R"(\d+)", "x٣٤y", "1..5"},
        {R"(\d+)", "１２", "0..6"},    // fullwidth digits
        {R"(\d+)", "a३४b", "1..7"},    // Devanagari digits
        {R"(\d)", "³½Ⅻ", "no match"},  // numbers, but not decimal digits
        {R"(\D+)", "12ab३", "2..4"},
        {R"(\D)", "٣", "no match"},
        {R"(\s+)", "a\u2003\u2028b", "1..7"},
        {R"(\s)", "\u0085", "0..2"},
        {R"(\s)", "\u200B", "no match"},  // zero width space is no white space
        {R"(\s+)", "\t\n\v\f\r ", "0..6"},
        {R"(\S+)", "\u00A0ab\u3000", "2..4"},
        {R"(\S)", "\u2029", "no match"},
        {R"(\bx\b)", "éxé", "no match"},
        {R"(\b\w+\b)", "¡Hola!", "2..6"},
        {R"(\bé)", "café é", "6..8"},
        {R"(\B\w)", "ñu", "2..3"},
        {R"(\w\b)", "Straße.", "6..7"},
        {R"(\b٣\b)", " ٣ ", "1..3"},
        {R"(e\b)", "e\u0301", "no match"},
        {R"(\b)", "", "no match"},
        {R"(\B)", "", "0..0"},
        {R"(\B)", "  ", "0..0"},
        {R"(\B)", "é", "no match"},  // never inside a character
        {R"(\b{start}\w+)", "¡hola amigo", "2..6"},
        {R"(\w+\b{end})", "café!", "0..5"},
        {R"(\<é)", "aé é", "4..6"},
        {R"(a\>)", "ab a", "3..4"},
        {R"(\b{start-half}x)", "_x x", "3..4"},
        {R"(x\b{end-half})", "xa x", "3..4"},
        {R"(\b{start-half})", "", "0..0"},
        {R"(\b{start})", "", "no match"},
    });
}

// Property names are matched loosely: case, spaces and underscores do not matter, and "gc=",
// "General_Category=", "sc=" and "Script=" prefixes are accepted. \p{Lu}+ on "ΛΘΓΔα" stops at 8,
// after four two-byte capitals, and \p{Ll}+ takes the last letter, 8..10. A bare script name tests
// the script property itself.
TEST(PatternConformance, PropertyClasses) {
    expect_conformance({
        {R"(\pL+)", "1Ωé2", "1..5"},
        {R"(\P{L}+)", "é1-ñ", "2..4"},
        {R"(\p{Lu}+)", "ΛΘΓΔα", "0..8"},
        {R"(\p{Ll}+)", "ΛΘΓΔα", "8..10"},
        {R"(\p{Lt})", "Džǅ", "3..5"},
        {R"(\p{Uppercase_Letter}+)", "aÉB", "1..4"},
        {R"(\p{lowercase letter}+)", "Aéb", "1..4"},
        {R"(\p{gc=Lu})", "aB", "1..2"},
        {R"(\p{General_Category=Decimal_Number}+)", "x٣", "1..3"},
        {R"(\p{N}+)", "x²3½", "1..6"},
        {R"(\p{Nd}+)", "x²3½", "3..4"},
        {R"(\p{Sc})", "a€", "1..4"},
        {R"(\p{Sm}+)", "a+≤b", "1..5"},
        {R"(\p{Zs})", "a\u3000", "1..4"},
        {R"(\p{Greek})", "\u0342", "no match"},  // used with Greek, but not of its script
        {R"(\p{sc=Greek}+)", "aβγ", "1..5"},
        {R"(\p{Script=Cyrillic}+)", "abcЖЗ", "3..7"},
        {R"(\p{Han}+)", "a漢字b", "1..7"},
        {R"(\p{Hiragana}+)", "カタかな", "6..12"},
        {R"(\p{Arabic}+)", "xعربي", "1..9"},
        {R"(\p{Any}+)", "a\nb", "0..3"},
        {R"(\p{ASCII}+)", "éab", "2..4"},
        {R"(\p{Alphabetic}+)", "1Ⅻé", "1..6"},
        {R"(\p{White_Space})", "a\u2009", "1..4"},
    });
}

// Grapheme_Cluster_Break, Word_Break and Sentence_Break values, which PCRE2 lacks.
TEST(PatternConformance, BreakProperties) {
    // Break properties accept short and long names and values, "=" or ":" with blanks around it,
    // and negation by \P, "!=" or "^". Two regional indicators of four bytes each give 1..9 after
    // "a". A value with no characters matches nothing, and its negation matches everything.
    expect_conformance({
        {R"(\p{gcb=RI}+)", "a🇫🇷", "1..9"},
        {R"(\p{Grapheme_Cluster_Break=Regional_Indicator})", "🇫", "0..4"},
        {R"(\p{word_break=Hebrew_Letter}+)", "aשלום", "1..9"},
        {R"(\p{WB:HL})", "aש", "1..3"},
        {R"(\p{sb=Close})", "a)", "1..2"},
        {R"(\p{Sentence-Break = close})", "a)", "1..2"},
        {R"(\p{SB=CL})", "a«", "1..3"},
        {R"(\p{gcb=LF})", "a\n", "1..2"},
        {R"(\p{gcb=Control})", "a\t", "1..2"},
        {R"(\p{gcb=Extend})", "e\u0301", "1..3"},
        {R"(\P{gcb=Extend})", "\u0301a", "2..3"},
        {R"(\p{gcb!=Extend})", "\u0301a", "2..3"},
        {R"(\p{^wb=Numeric}+)", "12a", "2..3"},
        {R"(\p{wb=Numeric}+)", "x٣4", "1..4"},
        {R"([\p{wb=Numeric}x]+)", "a1x2", "1..4"},
        {R"([^\p{wb=Numeric}])", "12a", "2..3"},
        {R"([\P{wb=Numeric}])", "12a", "2..3"},
        {R"(\p{wb=Other})", "a あ", "2..5"},
        {R"(\p{wb=XX})", "a", "no match"},
        {R"(\p{gcb=LV})", "a가", "1..4"},
        {R"(\p{gcb=LVT})", "가각", "3..6"},
        {R"(\p{gcb=EB})", "a", "no match"},  // a value that no longer has characters
        {R"(\P{gcb=EB})", "a", "0..1"},
        {R"([\p{gcb=EB}a])", "a", "0..1"},
        {R"([\P{gcb=EB}])", "é", "0..2"},
        {R"(\p{sb=Upper}+)", "aBC", "1..3"},
    });
}

// Ranges compare code points, not bytes: [α-ω]+ on "ΑαωΩ" skips the two-byte capital and gives
// 2..6. Negated classes take one whole character at a time ([^é]+ on "éxyé" gives 2..4) and
// include the line feed. A class that covers every code point, once negated, matches nothing.
TEST(PatternConformance, BracketClassesWithUnicode) {
    expect_conformance({
        {R"([^\p{Greek}]+)", "αβxyγ", "4..6"},
        {R"([^\pL]+)", "é1-ñ", "2..4"},
        {R"([\P{L}])", "a1", "1..2"},
        {R"([\d\p{Greek}]+)", "x1α2", "1..5"},
        {R"([\pL\pN]+)", "-a1é-", "1..5"},
        {R"([^é]+)", "éxyé", "2..4"},
        {R"([^a-z])", "aé", "1..3"},
        {R"([α-ω]+)", "ΑαωΩ", "2..6"},
        {R"([\u{3B1}-\u{3C9}]+)", "ΑΒαβ", "4..8"},
        {R"([\x{1F600}-\x{1F64F}])", "a😀", "1..5"},
        {R"([\x41-\x{5A}]+)", "aBC", "1..3"},
        {R"([^\w\s]+)", "a, b!", "1..2"},
        {R"([\W\d]+)", "ab1,c", "2..4"},
        {R"([^\W\d]+)", "1ab2", "1..3"},
        {R"([\s\S])", "\n", "0..1"},
        {R"([^a])", "\n", "0..1"},
        {R"([[:word:]]+)", "é_a1", "2..5"},
        {R"([[:^digit:]]+)", "1٣a2", "1..4"},
        {R"([^\x00-\x{10FFFF}])", "a", "no match"},
        {R"([-a]+)", "b-a", "1..3"},
        {R"([a\-z]+)", "b-az", "1..4"},
        {R"([\[\]\\]+)", R"(a[]\)", "1..4"},
        {R"([{}]+)", "x{}", "1..3"},
    });
}

// Only one-to-one simple folds apply: the long s, Kelvin and Ohm signs and final sigma fold, ß
// does not match "SS", and the dotted and dotless i stay apart. Folding happens before a class is
// negated, so (?i)[^k] does not match the Kelvin sign. Case classes widen too: (?i)\p{Lu}+ takes
// the lowercase α, giving 0..10.
TEST(PatternConformance, CaseInsensitiveMatchingFoldsSimpleCases) {
    expect_conformance({
        {"(?i)é", "É", "0..2"},
        {"(?i)ΑΒΓ", "αβγ", "0..6"},
        {"(?i)ſ", "S", "0..1"},  // long s
        {"(?i)s", "ſ", "0..2"},
        {R"((?i)\u{212A})", "k", "0..1"},
        {"(?i)ς", "Σ", "0..2"},
        {"(?i)ω", "\u2126", "0..3"},  // Ohm sign
        {"(?i)ǅ", "ǆ", "0..2"},
        {"(?i)ꭰ", "Ꭰ", "0..3"},
        {"(?i)ß", "ẞ", "0..3"},
        {"(?i)STRAẞE", "straße", "0..7"},
        {"(?i)ß", "SS", "no match"},  // only one-to-one folds
        {"(?i)straße", "STRASSE", "no match"},
        {"(?i)i", "İ", "no match"},  // no Turkish folding of the dotted and dotless i
        {"(?i)i", "ı", "no match"},
        {"(?i)İ", "i", "no match"},
        {"(?i)ı", "I", "no match"},
        {"(?i)[a-z]+", "\u212Aſ", "0..5"},
        {"(?i)[k]", "\u212A", "0..3"},
        {"(?i)[^k]", "\u212A", "no match"},
        {"(?i)[^a]+", "AaB", "2..3"},
        {"(?i)[[:upper:]]+", "aZ", "0..2"},
        {R"((?i)\p{Lu}+)", "ΛΘΓΔα", "0..10"},
        {R"((?i)\p{Ll}+)", "aBc", "0..3"},
        {R"((?i)\P{Lu})", "aB1", "2..3"},
        {R"((?i)[\p{Lu}]+)", "aB", "0..2"},
        {R"((?i)[^\p{Ll}])", "aB1", "2..3"},
    });
}

// A flag holds to the end of its group, a scoped (?flags:...) only inside it. (?U) swaps greedy
// and lazy, so "a{1,3}" takes one "a" and "a{1,3}?" all three. (?x) drops blanks and # comments,
// inside brackets too, unless escaped.
TEST(PatternConformance, InlineFlags) {
    expect_conformance({
        {"(?i)a(?-i)bc", "Abc", "0..3"},
        {"(?i)a(?-i)bc", "ABC", "no match"},
        {"(?i)(?-i:a)b", "aB", "0..2"},
        {"a(?i)b|c", "C", "0..1"},  // a flag reaches later alternatives of its group
        {"(?is)a.", "A\n", "0..2"},
        {"(?is)a.(?-is)a.", "A\nab", "0..4"},
        {"(?is)a.(?-is)a.", "A\na\n", "no match"},
        {"(?is)a.(?-is:a.)?", "A\na\n", "0..2"},
        {"(?ms)^a.b$", "x\na\nb", "2..5"},
        {R"((?m)(?:^\d+$\n?)+)", "123\n456\n789", "0..11"},
        {"(?U)(?-U)a+", "aa", "0..2"},
        {"(?U)(a+)(a*)", "aaa", "0..1 0..1 1..1"},
        {"(?U)a{1,3}", "aaa", "0..1"},
        {"(?U)a{1,3}?", "aaa", "0..3"},
        {"(?x)a b c", "abc", "0..3"},
        {R"((?x)a\ b)", "a b", "0..3"},
        {"(?x)a # comment\nb", "ab", "0..2"},
        {R"((?x)a\#b)", "a#b", "0..3"},
        {"(?x)a +", "aaa", "0..3"},
        {R"((?x)a\ +)", "a   b", "0..4"},
        {"(?x) ( a ) ", "a", "0..1 0..1"},
        {"(?xi)A B", "ab", "0..2"},
        {"(?x)[a b]+", "a b", "0..1"},  // blanks in brackets are ignored too
        {R"((?x)[a\ b]+)", "a b", "0..3"},
        {"(?x)[ab # letters\n]+", "ab #", "0..2"},
    });
}

// (?-u): \w \d \s, word boundaries and case folding take their ASCII meaning.
TEST(PatternConformance, UnicodeOff) {
    // \w, \d, \s, word boundaries and case folding drop to ASCII under (?-u): \w+ on "héllo" stops
    // at 0..1. Property classes and literal non-ASCII text keep working, so "é+" on "éé" gives
    // 0..4. (?i-u) folds only A to Z, so the Kelvin sign and "É" fail. (?u) switches Unicode back
    // on.
    expect_conformance({
        {R"((?-u)\w+)", "héllo", "0..1"},
        {R"((?-u:\w+))", "é_a1", "2..5"},
        {R"((?-u)\d+)", "٣12", "2..4"},
        {R"((?-u)\s)", "\u3000\u0085 ", "5..6"},
        {R"((?-u)\bx\b)", "éxé", "2..3"},
        {R"(\bx\b)", "éxé", "no match"},
        {R"((?-u)\Bx)", "éx", "no match"},
        {R"((?-u)\<x)", "éx", "2..3"},
        {R"((?-u:\w)\w)", "aé", "0..3"},
        {R"((?-u)(?u)\w)", "é", "0..2"},
        {R"((?-u)[\w-]+)", "a-é", "0..2"},
        {R"((?-u)[\d\s]+)", "1 ٣", "0..2"},
        {R"((?-u)[\p{Greek}a]+)", "aλé", "0..3"},  // property classes keep their meaning
        {"(?-u)é+", "éé", "0..4"},
        {"(?i-u)k", "\u212A", "no match"},
        {"(?i)k", "\u212A", "0..3"},
        {"(?i-u)k", "K", "0..1"},
        {"(?i-u)é", "É", "no match"},
        {"(?i-u)ǅ", "ǆ", "no match"},
        {R"((?i-u)\x4B)", "k", "0..1"},
        {"(?i-u)[a-c]+", "ABCd", "0..3"},
        {"(?i-u)[X-Z_]+", "xy_z", "0..4"},
        {"(?i-u)[k]", "\u212A", "no match"},
        {"(?i-u)[[:lower:]]+", "aB", "0..2"},
        {"(?i-u:s)(?i:s)", "sſ", "0..3"},
        {"(?i-u:ſ)", "s", "no match"},
    });
}

// (?R): \r\n, \r and \n end lines, and a \r\n is one line end.
TEST(PatternConformance, CrlfFlag) {
    // With R, $ matches before "\r\n" (1..1 in "a\r\nb") rather than between "\r" and "\n" (2..2
    // without it). There is no empty line inside one "\r\n", so "^$" fails in "a\r\nb". "." also
    // refuses "\r" unless s is set. Clearing m or R again restores the plain rules.
    expect_conformance({
        {"(?mR)a$", "a\r\nb", "0..1"},
        {"(?m)a$", "a\r\nb", "no match"},
        {"(?mR)$", "a\r\nb", "1..1"},
        {"(?m)$", "a\r\nb", "2..2"},
        {"(?mR)^b", "a\r\nb", "3..4"},
        {"(?mR)^b", "a\rb", "2..3"},
        {"(?mR)a$", "a\rb", "0..1"},
        {"(?mR)^$", "a\r\n\r\nb", "3..3"},
        {"(?mR)^$", "a\r\nb", "no match"},
        {"(?mR)^$", "a\r\n", "3..3"},  // a line start after the final line end
        {"(?mR)(?:^\\w+$\\r?\\n?)+", "ab\r\ncd\r\n", "0..8"},
        {"(?R).+", "ab\r\ncd", "0..2"},
        {"(?R).+", "ab\rcd", "0..2"},
        {"(?sR).+", "ab\r\ncd", "0..6"},
        {"(?R)^a$", "a\r\n", "no match"},  // without m, only the whole text
        {"(?R:.).", "\r\rx\r", "2..4"},
        {"(?mR)(?-R)$", "a\r\n", "2..2"},
        {"(?mR-m)a$", "a\r\n", "no match"},
    });
}

// Without m, ^ and $ match only at the very start and end, and $ does not match before a final
// line feed: "^$" on "\n" fails. With m, "a$" fails on "a\r\n" because "\r" is not a line end, and
// a line start follows a final "\n", as "(?m)^$" on "a\n" at 2..2 shows.
TEST(PatternConformance, Anchors) {
    expect_conformance({
        {"^a", "ba", "no match"},
        {"(?m)^b", "a\nb", "2..3"},
        {"(?m)a$", "a\r\n", "no match"},
        {"(?m)$", "a\nb", "1..1"},
        {"(?m)^$", "a\n", "2..2"},  // a line start after the final line feed
        {"(?m)^$", "a\n\nb", "2..2"},
        {R"((?m)^a$\n^b$)", "a\nb", "0..3"},
        {R"(\Aa)", "ba", "no match"},
        {R"((?m)\Ab)", "a\nb", "no match"},
        {R"(a\z)", "a\n", "no match"},
        {R"((?m)a\z)", "a\nb", "no match"},
        {"$a", "a", "no match"},
        {"^$", "", "0..0"},
        {"(?m)^$", "", "0..0"},
        {R"(\A\z)", "", "0..0"},
        {"^$", "\n", "no match"},
        {"(?m)^$", "\n", "0..0"},
    });
}

// A repeated assertion means the assertion itself, or nothing when it may occur zero times.
TEST(PatternConformance, RepeatedAssertions) {
    // ^{2} is the same as ^. "a^*b" matches "ab" because the assertion may occur zero times, while
    // "a^+b" needs ^ after "a" and fails. In "(^)*a" on "ba" the group is "-": ^ fails at offset
    // 1, so the match used zero iterations.
    expect_conformance({
        {"^{2}a", "ab", "0..1"},
        {"a^{2}", "a", "no match"},
        {"${2}a", "a", "no match"},
        {"a${1,3}", "ba", "1..2"},
        {"a^*b", "ab", "0..2"},
        {"a^?b", "ab", "0..2"},
        {"a^{0}b", "ab", "0..2"},
        {"a^{0,2}b", "ab", "0..2"},
        {"a^+b", "ab", "no match"},
        {"a^+?b", "ab", "no match"},
        {R"(\b{2}x)", "ax x", "3..4"},
        {R"(x\B*y)", "x y", "no match"},
        {R"(x\b*y)", "xy", "0..2"},
        {R"(\<+w)", "aw w", "3..4"},
        {"(?m)a${2}\n^{3}b", "a\nb", "0..3"},
        {"(^)*a", "ba", "1..2 -"},
        {R"((?x) a \z {2} )", "ba", "1..2"},
    });
}

// The first alternative that lets the whole pattern match wins, not the longest: "foo|foobar"
// gives 0..3. An earlier start still wins over the order written. Lazy forms take the least they
// can: "a*?" is 0..0 and "(.*?)c" stops at the first c. A repeated group keeps the last iteration,
// as "(a){3}" at 2..3 shows.
TEST(PatternConformance, LeftmostFirstAlternationAndRepetition) {
    expect_conformance({
        {"foo|foobar", "foobar", "0..3"},
        {"b|ab", "xab", "1..3"},  // the leftmost start wins over the order written
        {"(a|ab)(c|bcd)", "abcd", "0..4 0..1 1..4"},
        {"(a|ab)c", "abc", "0..3 0..2"},
        {"(a|b)*", "ab", "0..2 1..2"},
        {"x*", "abc", "0..0"},
        {"a*", "baaa", "0..0"},
        {"a*?", "aaa", "0..0"},
        {"a+?", "aaa", "0..1"},
        {"a??", "a", "0..0"},
        {"a{2,}?", "aaaa", "0..2"},
        {"a{2}?", "aaa", "0..2"},
        {"a{0}", "a", "0..0"},
        {"(a){3}", "aaa", "0..3 2..3"},
        {"(ab){2,}", "ababab", "0..6 4..6"},
        {"(a+)(a+)", "aaaa", "0..4 0..3 3..4"},
        {"(a+?)(a+)", "aaaa", "0..4 0..1 1..4"},
        {"(.*)c(.*)", "abcabc", "0..6 0..5 6..6"},
        {"(.*?)c(.*)", "abcabc", "0..6 0..2 3..6"},
        {"é{2}", "éééé", "0..4"},
        {"😀+", "😀😀", "0..8"},
        {R"(\d{2,3})", "1٢٣4", "0..5"},
    });
}

// "(a*){2}(x)" on "ax" gives group 1 the span 1..1: a bounded count keeps its second, empty
// iteration, while (a*)* on "a" stops after 0..1. A group keeps its last participation even when a
// later iteration skips it: "((a)|b)+" on "ab" leaves group 2 at 0..1. Groups that took no part
// print "-".
TEST(PatternConformance, EmptyMatchesAndGroups) {
    expect_conformance({
        {"", "abc", "0..0"},
        {"()", "", "0..0 0..0"},
        {"(|a)", "a", "0..0 0..0"},
        {"(a|)", "a", "0..1 0..1"},
        {"a|", "b", "0..0"},
        {".*", "", "0..0"},
        {"[^a]", "", "no match"},
        {"(a*)+", "b", "0..0 0..0"},
        {"(a*)*", "b", "0..0 0..0"},
        {"(a|b)*", "c", "0..0 -"},
        // After the first iteration, an iteration that matches nothing gives way to the
        // group's other alternatives or ends the repetition, keeping the earlier captures.
        {"(a*)*", "a", "0..1 0..1"},
        {"(a*)+", "a", "0..1 0..1"},
        {"([ab]*)*", "aaaabcde", "0..5 0..5"},
        {"(a*)*(x)", "ax", "0..2 0..1 1..2"},
        {"(a*)+(x)", "axa", "0..2 0..1 1..2"},
        {"(a|)*", "aa", "0..2 1..2"},
        {"(?:a*|b)*", "ab", "0..2"},
        {"(a*|b)+?c", "abc", "0..3 1..2"},
        {"(|a)*", "aa", "0..0 0..0"},
        {"(a*){2}(x)", "ax", "0..2 1..1 1..2"},  // a bounded repetition keeps empty iterations
        {"(a)*", "b", "0..0 -"},
        {"(a)*", "aa", "0..2 1..2"},
        {"(a)?b", "b", "0..1 -"},
        {"x(a)?y", "xy", "0..2 -"},
        {"(a)?(b)?", "", "0..0 - -"},
        {"((a)|b)+", "ab", "0..2 1..2 0..1"},  // a group keeps its last participation
        {"(a(b)?)+", "aba", "0..3 2..3 1..2"},
        {"((a)|(b))*", "ab", "0..2 1..2 0..1 1..2"},
        {"(?:(a)|(b))c", "bc", "0..2 - 0..1"},
        {"(a)|(b)|(c)", "c", "0..1 - - 0..1"},
        {"((a)(b))", "ab", "0..2 0..2 0..1 1..2"},
        {"(a(b(c)))", "abc", "0..3 0..3 1..3 2..3"},
        {"(a)(?:b)(c)", "abc", "0..3 0..1 2..3"},
        {"(?P<first>a)(?<second>b)", "ab", "0..2 0..1 1..2"},
        {"(?P<n>a)|(?<m>b)", "b", "0..1 - 0..1"},
        {"(a)(?P<x>b)(c)", "abc", "0..3 0..1 1..2 2..3"},
        {"(?<_x1>é+)", "éé", "0..4 0..4"},
    });
}

TEST(PatternConformance, DotAndEscapes) {
    expect_conformance({
        {".", "\n", "no match"},
        {"(?s).", "\n", "0..1"},
        {".", "é", "0..2"},
        {".", "😀", "0..4"},
        {"a.c", "a\u0301c", "0..4"},
        {".+", "ab\ncd", "0..2"},
        {"(?s:.)(.)", "\na", "0..2 1..2"},
        {R"(\u00E9)", "é", "0..2"},
        {R"(\x{1F600})", "a😀", "1..5"},
        {R"(\u{1F600})", "😀", "0..4"},
        {R"(\U0001F600)", "😀", "0..4"},
        {R"(\x{10FFFF})", "\U0010FFFF", "0..4"},
        {R"(a\x00b)", "a\0b"sv, "0..3"},
        {R"(\.)", "a.b", "1..2"},
        {R"(\\)", R"(a\b)", "1..2"},
        {R"(\-\&\~\#\ )", "-&~# ", "0..5"},
        {R"(a\{2\})", "a{2}", "0..4"},
        {"a}", "a}", "0..2"},
    });
}

// The texts for the common refusals are checked with the other pattern tests; these are the
// rarer spellings of the same constructs and the PCRE2-only ones.
TEST(PatternConformance, RefusedConstructsDoNotCompile) {
    // Each pattern is checked only for failing to compile, not for its error text.
    for (const std::string_view pattern :
         {R"((a)\g1)", R"((a)\g{-1})", "(?P<n>a)(?P>n)", "(?(?=a)a|b)",   "(*atomic:a)",
          "a*+",       "a?+",          "(?C)a",          "(*FAIL)",       "(*ACCEPT)a",
          "(*UTF)a",   "(?|(a)|(b))",  "(?#note)a",      "(?'n'a)",       "(?J)a",
          R"(\X)",     R"(\R)",        R"(\h)",          R"(\N)",         R"(\cA)",
          R"(\0)",     R"(\e)",        "[[:<:]]",        R"(\b{middle})", R"([\<])"}) {
        // The pattern itself is streamed with the failure, so the row that compiled is named.
        EXPECT_FALSE(Pattern::compile(pattern).has_value()) << pattern;
    }
}

}  // namespace
}  // namespace korvel
