#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pattern/translated_pattern.hpp"

namespace korvel::pattern_engine {

/// Bytes `[begin, end)` of the pattern as the user wrote it.
struct SourceSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// How often a repetition repeats its item, and how the operator was written.
struct RepeatCount {
    std::uint32_t minimum = 0;
    std::optional<std::uint32_t> maximum;  // no value: unbounded
    /// Followed by '?' (whose meaning the U flag swaps, as PCRE2 does on its own).
    bool lazy = false;
    /// The operator: '*', '+', '?' or '{' for a count in braces.
    char symbol = '*';
    /// Where the operator starts in the user's pattern.
    std::size_t offset = 0;
};

enum class NodeKind {
    Literal,      // one character, or several in a row that no repetition follows
    Class,        // '.', an escape such as \w, a bracket class: one character of a set
    Assertion,    // ^ $ \b \A ...: matches no text
    FlagSetting,  // (?i) and the like: changes flags for the rest of its group
    Group,
    Repetition,
    Sequence,     // items one after the other
    Alternation,  // sequences tried in the order written
};

/// One construct of a parsed pattern.
struct Node {
    NodeKind kind = NodeKind::Sequence;
    SourceSpan span;
    /// Literal, Class, Assertion, FlagSetting: the PCRE2 text. Group: its opening, such as "(" or
    /// "(?i:". A part of `ParsedPattern::pieces`.
    TranslatedPattern::Part text;
    /// Group: whether it is one of the user's capturing groups.
    bool captures = false;
    /// Repetition only.
    RepeatCount count;
    /// Group, Repetition: the one node inside. Sequence: its items. Alternation: its sequences.
    std::vector<Node> children;
};

/// A parsed pattern: its tree, and the PCRE2 text of its leaves and group openings, which the
/// nodes point into (one buffer for all, rather than an allocation for each).
struct ParsedPattern {
    Node root;
    TranslatedPattern pieces;
};

/// The repetition operator in PCRE2 syntax, with the '?' that makes it lazy.
[[nodiscard]] std::string operator_text(const RepeatCount& count);

/// Whether `node` can match the empty text.
[[nodiscard]] bool can_match_empty(const Node& node);

/// Whether a repetition gets an iteration check: an unbounded loop with at most one mandatory
/// iteration around a group that can match the empty text. Counted loops with more mandatory
/// iterations keep PCRE2's own rule.
[[nodiscard]] bool needs_iteration_check(const Node& repetition);

}  // namespace korvel::pattern_engine
