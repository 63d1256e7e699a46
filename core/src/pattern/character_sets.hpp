#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::pattern_engine {

/// The largest Unicode code point.
inline constexpr char32_t last_code_point = 0x10FFFF;

/// The properties whose union is a word character: alphabetic, mark, decimal digit, connector
/// punctuation or join control. PCRE2's own \w lacks the marks, so it is never used.
inline constexpr std::string_view word_properties =
    "\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\p{Join_Control}";

/// The escapes \d \D \s \S \w \W.
enum class PerlClass { Digit, NotDigit, Space, NotSpace, Word, NotWord };

/// A Unicode property class written \p{name} (or \P{name} when negated).
struct Property {
    bool negated = false;
    std::string name;
};

/// An inclusive range of code points.
struct CodePointRange {
    char32_t first = 0;
    char32_t last = 0;
};

/// PCRE2 text that stands for one code point in and out of brackets: an ASCII letter or digit
/// itself, an ASCII symbol escaped ("\{"), anything else in hex ("\x{E9}").
[[nodiscard]] std::string code_point_text(char32_t code_point);

/// The PCRE2 items, fit to stand inside a bracket class, for every Perl class but `NotWord`
/// (whose complement of several properties no single item expresses).
[[nodiscard]] std::string class_items(PerlClass perl_class);

/// Whether a Perl class is the complement of another (\D \S \W).
[[nodiscard]] bool is_negated(PerlClass perl_class);

/// The ASCII ranges of \d, \s or \w (not of their complements), their meaning with Unicode off.
[[nodiscard]] std::vector<CodePointRange> ascii_class(PerlClass perl_class);

/// PCRE2 class items for `ranges` (to go inside brackets).
[[nodiscard]] std::string ranges_text(const std::vector<CodePointRange>& ranges);

/// The PCRE2 text for a Perl class standing on its own.
[[nodiscard]] std::string standalone_class(PerlClass perl_class);

/// The PCRE2 text for a property class: long general category names such as "Letter" or
/// "Uppercase_Letter" become the short ones that PCRE2 knows, "gc=", "sc=" and "scx=" select a
/// category, script or script extension, and a bare script name means the script itself.
/// Values of Grapheme_Cluster_Break, Word_Break and Sentence_Break ("gcb=", "wb=", "sb="),
/// which PCRE2 lacks, become their ranges: class items `in_brackets`, or else a whole class.
/// `caseless` (the i flag) widens the classes that depend on case.
[[nodiscard]] std::string property_text(const Property& property, bool caseless, bool in_brackets);

/// The ASCII ranges of a POSIX class name such as "alpha", or no value for an unknown name.
[[nodiscard]] std::optional<std::vector<CodePointRange>> posix_class(std::string_view name);

/// The code points not in `ranges` (which are sorted and do not overlap).
[[nodiscard]] std::vector<CodePointRange> complement(const std::vector<CodePointRange>& ranges);

}  // namespace korvel::pattern_engine
