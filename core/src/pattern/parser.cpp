/*
 * Parses a pattern by recursive descent into a tree whose leaves already hold PCRE2 text. Every
 * construct writes its text into the one shared `pieces_` buffer as it is read, and a node keeps
 * only the part of that buffer it produced. `alternation` calls `sequence`, `sequence` calls
 * `item`, and `item` picks a reader for groups, classes, escapes, dots, anchors or literals;
 * `group` calls `alternation` again one level deeper. The flags in force are shared state: a
 * group's opening changes them, and they are restored at its ')', while a flag setting changes
 * them for the rest of the enclosing group. A repetition operator is read after its item and wraps
 * the last node of the current sequence.
 */
#include "pattern/parser.hpp"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "pattern/bracket_class.hpp"
#include "pattern/character_sets.hpp"
#include "pattern/concat.hpp"
#include "pattern/escape.hpp"
#include "pattern/group_opening.hpp"
#include "pattern/scanner.hpp"
#include "pattern/scope_flags.hpp"

namespace korvel::pattern_engine {
namespace {

/// Deepest nesting of groups; PCRE2 refuses deeper ones anyway, and the tree is walked
/// recursively.
constexpr std::size_t max_group_depth = 250;

/// Largest count PCRE2 accepts in {n,m}.
constexpr std::uint32_t max_repeat_count = 65535;

/// Word boundaries built from look-around over the word class: Unicode's, since PCRE2's \b
/// uses its own narrower \w, or ASCII's with Unicode off.
std::string assertion_text(Assertion assertion, bool unicode) {
    // Unicode mode uses the Unicode word properties; otherwise the word class is built from ASCII
    // ranges.
    const std::string word = unicode
                                 ? concat({"[", word_properties, "]"})
                                 : concat({"[", ranges_text(ascii_class(PerlClass::Word)), "]"});
    // These four look-arounds test the character before or after the position for membership in
    // `word`; the start or end of the text counts as "not a word character".
    const std::string after_word = concat({"(?<=", word, ")"});
    const std::string after_other = concat({"(?<!", word, ")"});
    const std::string before_word = concat({"(?=", word, ")"});
    const std::string before_other = concat({"(?!", word, ")"});
    switch (assertion) {
        case Assertion::WordBoundary:
            // A boundary has a word character on exactly one side. For "a b" at offset 1, 'a'
            // comes before and ' ' after, so the first branch matches.
            return concat({"(?:", after_word, before_other, "|", after_other, before_word, ")"});
        case Assertion::NotWordBoundary:
            // Not a boundary means both sides agree: both are word characters, or neither is.
            return concat({"(?:", after_word, before_word, "|", after_other, before_other, ")"});
        case Assertion::WordStart:
            return concat({after_other, before_word});
        case Assertion::WordEnd:
            return concat({after_word, before_other});
        case Assertion::WordStartHalf:
            return after_other;
        case Assertion::WordEndHalf:
            return before_other;
        case Assertion::TextStart:
            return "\\A";
        case Assertion::TextEnd:
            // TextEnd leaves the switch and gets "\z" below.
            break;
    }
    return "\\z";
}

// Only single items can be repeated, so an Alternation, Sequence, FlagSetting or existing
// Repetition is refused by `repeat_last`.
bool is_repeatable(NodeKind kind) {
    return kind == NodeKind::Literal || kind == NodeKind::Class || kind == NodeKind::Group ||
           kind == NodeKind::Assertion;
}

class Parser {
  public:
    explicit Parser(std::string_view pattern) : scanner_(pattern) {
        // Most characters become one piece of a few bytes; a class becomes tens of bytes. The
        // guess stays small for a huge pattern, which grows the buffer as it needs.
        const std::size_t characters = std::min<std::size_t>(pattern.size(), 4096);
        // A 100-character pattern reserves 800 and 100; a 10000-character pattern reserves 32768
        // and 4096.
        pieces_.reserve(8 * characters, characters);
    }

    std::expected<ParsedPattern, PatternFault> run() {
        auto root = alternation(0);
        if (!root) {
            return std::unexpected(root.error());
        }
        // `alternation` stops at a ')' it cannot consume at the top level, so leftover input means
        // a ')' with no '(' before it, as in "a)b".
        if (!scanner_.at_end()) {
            return fault(scanner_.offset(), "unopened group");
        }
        return ParsedPattern{std::move(*root), std::move(pieces_)};
    }

  private:
    /// A leaf whose PCRE2 text is `text`, produced for the construct at `span`.
    Node leaf(NodeKind kind, SourceSpan span, std::string_view text, bool copied) {
        // `start` is taken before writing, so `extend(start)` returns a part that covers exactly
        // this leaf's text.
        const TranslatedPattern::Part start = pieces_.end();
        // `copied` is true only where `text` is the source bytes of `span` themselves.
        if (copied) {
            pieces_.copy(span.begin, text);
        } else {
            pieces_.emit(span.begin, text);
        }
        return Node{kind, span, pieces_.extend(start), false, {}, {}};
    }

    /// Reads alternatives up to a ')' or the end of the pattern, which it leaves unread.
    std::expected<Node, PatternFault> alternation(std::size_t depth) {
        // The span's end is filled in after the last alternative. A single alternative is returned
        // as is, so "ab" yields no Alternation node.
        Node result{NodeKind::Alternation, {scanner_.offset(), 0}, {}, false, {}, {}};
        do {
            auto alternative = sequence(depth);
            if (!alternative) {
                return alternative;
            }
            result.children.push_back(std::move(*alternative));
        } while (scanner_.consume("|"));
        result.span.end = scanner_.offset();
        // An empty pattern, or an empty group body, comes back as a Sequence with no children.
        if (result.children.size() == 1) {
            return std::move(result.children.front());
        }
        return result;
    }

    /// Reads items up to a '|', a ')' or the end of the pattern; a single item stands for
    /// itself.
    std::expected<Node, PatternFault> sequence(std::size_t depth) {
        Node result{NodeKind::Sequence, {scanner_.offset(), 0}, {}, false, {}, {}};
        while (true) {
            // Under the x flag, blanks and comments are skipped before each item, and before each
            // check for an end.
            if (flags_.extended) {
                scanner_.skip_blanks_and_comments();
            }
            const char next = scanner_.peek();
            if (scanner_.at_end() || next == '|' || next == ')') {
                break;
            }
            // A quantifier never starts an item. Even a '{' not followed by digits is read as a
            // counted repetition, so "a{x}" faults.
            if (next == '*' || next == '+' || next == '?' || next == '{') {
                if (auto repeated = repeat_last(result.children); !repeated) {
                    return std::unexpected(repeated.error());
                }
                continue;
            }
            auto next_item = item(depth);
            if (!next_item) {
                return next_item;
            }
            // A literal merged into the previous node is dropped, not pushed.
            if (!joined_to_last(result.children, *next_item)) {
                result.children.push_back(std::move(*next_item));
            }
        }
        result.span.end = scanner_.offset();
        if (result.children.size() == 1) {
            return std::move(result.children.front());
        }
        return result;
    }

    /// Joins a literal to the literal before it when no repetition follows it, so that a long
    /// run of text makes one node rather than one per character.
    bool joined_to_last(std::vector<Node>& items, const Node& literal) {
        // Only two adjacent literals merge.
        if (literal.kind != NodeKind::Literal || items.empty() ||
            items.back().kind != NodeKind::Literal) {
            return false;
        }
        // Blanks are skipped here too, so that in "a b *" under x the '*' is still seen after 'b'.
        if (flags_.extended) {
            scanner_.skip_blanks_and_comments();
        }
        const char next = scanner_.peek();
        // A literal followed by a quantifier stays separate, because "ab*" must repeat only 'b'.
        if (next == '*' || next == '+' || next == '?' || next == '{') {
            return false;
        }
        Node& last = items.back();
        // No text is written between the two literals, so the new one's text directly follows the
        // last one's, and moving the end of the last one's part covers both.
        last.span.end = literal.span.end;
        last.text.text_end = literal.text.text_end;
        last.text.segments_end = literal.text.segments_end;
        return true;
    }

    std::expected<Node, PatternFault> item(std::size_t depth) {
        // ')' and '|' never arrive here; every other character with no meaning of its own, such as
        // ']' or '}', is read as a literal.
        switch (scanner_.peek()) {
            case '(':
                return group(depth);
            case '[':
                return bracket_class();
            case '\\':
                return escape();
            case '.':
                return dot();
            case '^':
            case '$':
                return anchor();
            default:
                return literal();
        }
    }

    std::expected<Node, PatternFault> dot() {
        const std::size_t start = scanner_.offset();
        scanner_.advance();
        const SourceSpan span{start, scanner_.offset()};
        // With Unicode off, a dot is refused with the same fault as a literal escape above 0x7F.
        if (!flags_.unicode) {
            return fault(start, refused::part_of_character);
        }
        // Under the R flag, a dot without the s flag must also refuse '\r', so it is written as an
        // explicit class.
        if (flags_.crlf && !flags_.dot_all) {
            return leaf(NodeKind::Class, span, "[^\\r\\n]", false);
        }
        return leaf(NodeKind::Class, span, ".", true);
    }

    /// '^' and '$'. PCRE2 has one line end for the whole pattern, so the R flag's line ends,
    /// which never split a "\r\n", are written out.
    Node anchor() {
        const std::size_t start = scanner_.offset();
        const char symbol = scanner_.peek();
        scanner_.advance();
        const SourceSpan span{start, scanner_.offset()};
        // Without both R and m, '^' and '$' are copied and left to PCRE2.
        if (!flags_.crlf || !flags_.multi_line) {
            return leaf(NodeKind::Assertion, span, scanner_.since(start), true);
        }
        // '^' matches at the start, after '\n', or after a '\r' that is not followed by '\n'. So
        // in "a\r\nb", offset 2 (inside the "\r\n") is not a line start, while offset 3 is.
        return leaf(
            NodeKind::Assertion, span,
            symbol == '^' ? "(?:\\A|(?<=\\n)|(?<=\\r)(?!\\n))" : "(?:\\z|(?=\\r)|(?<!\\r)(?=\\n))",
            false);
    }

    Node literal() {
        const std::size_t start = scanner_.offset();
        const char32_t code_point = scanner_.take_code_point();
        const std::string_view character = scanner_.since(start);
        const SourceSpan span{start, scanner_.offset()};
        // Folding is tried first, then escaping of punctuation, then a plain copy. Under i with
        // Unicode off, 'k' becomes "(?-i:[kK])", and ']' becomes "\]".
        if (auto folded = ascii_caseless(code_point)) {
            return leaf(NodeKind::Literal, span, *folded, false);
        }
        // Symbols that mean nothing here (such as ']' or '}') may mean something to PCRE2.
        if (character.size() == 1 && std::ispunct(static_cast<unsigned char>(character[0]))) {
            return leaf(NodeKind::Literal, span, concat({"\\", character}), false);
        }
        return leaf(NodeKind::Literal, span, character, true);
    }

    /// Under the i flag with Unicode off, case folding is ASCII's, while PCRE2 would also fold
    /// 'k' with the Kelvin sign or 'é' with 'É': such a literal is matched with PCRE2's i off.
    [[nodiscard]] std::optional<std::string> ascii_caseless(char32_t code_point) const {
        if (!flags_.caseless || flags_.unicode) {
            return std::nullopt;
        }
        // Both cases of an ASCII letter are listed in a class, matched with PCRE2's i off.
        if (code_point < 0x80 && std::isalpha(static_cast<int>(code_point))) {
            const auto letter = static_cast<unsigned char>(code_point);
            return concat({"(?-i:[", std::string(1, static_cast<char>(std::tolower(letter))),
                           std::string(1, static_cast<char>(std::toupper(letter))), "])"});
        }
        // A non-ASCII character is matched only as itself; ASCII non-letters such as digits are
        // left unchanged.
        if (code_point >= 0x80) {
            return concat({"(?-i:", code_point_text(code_point), ")"});
        }
        return std::nullopt;
    }

    std::expected<Node, PatternFault> bracket_class() {
        const std::size_t start = scanner_.offset();
        const TranslatedPattern::Part text = pieces_.end();
        // The class reader writes its text straight into `pieces_`, so the node's part begins at
        // the end recorded before the call.
        if (auto read = translate_bracket_class(scanner_, flags_, pieces_); !read) {
            return std::unexpected(read.error());
        }
        return Node{
            NodeKind::Class, {start, scanner_.offset()}, pieces_.extend(text), false, {}, {}};
    }

    std::expected<Node, PatternFault> escape() {
        const std::size_t start = scanner_.offset();
        const auto escape = read_escape(scanner_);
        if (!escape) {
            return std::unexpected(escape.error());
        }
        const SourceSpan span{start, scanner_.offset()};
        // A read escape is one of four alternatives: a code point, a Perl class, a property or an
        // assertion.
        if (const auto* code_point = std::get_if<char32_t>(&*escape)) {
            // With Unicode off, \xFF means the byte 0xFF.
            if (!flags_.unicode && *code_point >= 0x80) {
                return fault(start, refused::part_of_character);
            }
            const auto folded = ascii_caseless(*code_point);
            return leaf(NodeKind::Literal, span, folded.value_or(code_point_text(*code_point)),
                        false);
        }
        if (const auto* perl_class = std::get_if<PerlClass>(&*escape)) {
            return perl_class_leaf(span, *perl_class);
        }
        if (const auto* property = std::get_if<Property>(&*escape)) {
            return leaf(NodeKind::Class, span, property_text(*property, flags_.caseless, false),
                        false);
        }
        // The one alternative left is an assertion; its text depends on the Unicode flag, not on
        // the i flag.
        return leaf(NodeKind::Assertion, span,
                    assertion_text(std::get<Assertion>(*escape), flags_.unicode), false);
    }

    std::expected<Node, PatternFault> perl_class_leaf(SourceSpan span, PerlClass perl_class) {
        // With Unicode on, the class is left to `standalone_class`. With it off, \d, for example,
        // becomes "[" followed by its ASCII ranges and "]".
        if (flags_.unicode) {
            return leaf(NodeKind::Class, span, standalone_class(perl_class), false);
        }
        // The complement of an ASCII class holds every byte above 0x7F.
        if (is_negated(perl_class)) {
            return fault(span.begin, refused::part_of_character);
        }
        return leaf(NodeKind::Class, span, concat({"[", ranges_text(ascii_class(perl_class)), "]"}),
                    false);
    }

    std::expected<Node, PatternFault> group(std::size_t depth) {
        const std::size_t start = scanner_.offset();
        // The check comes before the opening is read, so the fault sits at the '('. Depths 0 to
        // 249 are allowed, which means 250 nested groups; the 251st faults.
        if (depth == max_group_depth) {
            return fault(start, "parentheses are too deeply nested");
        }
        auto opening = read_group_opening(scanner_);
        if (!opening) {
            return std::unexpected(opening.error());
        }
        // The outer flags are saved so the body alone sees the opening's changes.
        const ScopeFlags outer_flags = flags_;
        flags_ = opening->changes.applied_to(flags_);
        const TranslatedPattern::Part text = pieces_.end();
        // The opening's text goes in before the body's, so a group's own part covers only its
        // opening, and its children's parts follow it.
        pieces_.append(opening->text);
        Node node{opening->opens_group ? NodeKind::Group : NodeKind::FlagSetting,
                  {start, scanner_.offset()},
                  pieces_.extend(text),
                  opening->captures,
                  {},
                  {}};
        // A flag setting returns without restoring `flags_`, so (?i) holds until the ')' of the
        // group around it restores that group's outer flags.
        if (!opening->opens_group) {
            return node;
        }
        auto body = alternation(depth + 1);
        if (!body) {
            return body;
        }
        if (!scanner_.consume(")")) {
            // "(ab" reaches the end of the pattern inside the body and faults at the '('.
            return fault(start, "unclosed group");
        }
        // Flags are restored only after a successful close. A fault ends the whole parse anyway.
        flags_ = outer_flags;
        node.span.end = scanner_.offset();
        node.children.push_back(std::move(*body));
        return node;
    }

    /// Reads a repetition operator and makes the last of `items` its item.
    std::expected<void, PatternFault> repeat_last(std::vector<Node>& items) {
        const std::size_t start = scanner_.offset();
        const char symbol = scanner_.peek();
        Node* last = items.empty() ? nullptr : &items.back();
        if (last != nullptr && last->kind == NodeKind::Repetition && !last->count.lazy &&
            symbol != '{') {
            if (symbol == '+') {
                return fault(start, "possessive quantifiers are not supported");
            }
            if (symbol == '?') {
                scanner_.advance();
                last->count.lazy = true;
                last->span.end = scanner_.offset();
                return {};
            }
        }
        if (last == nullptr || !is_repeatable(last->kind)) {
            return fault(start, "repetition operator missing expression");
        }
        auto count = symbol == '{' ? counted_repetition() : symbol_repetition();
        if (!count) {
            return std::unexpected(count.error());
        }
        if (last->kind == NodeKind::Assertion) {
            if (auto valid = check_assertion_count(*count); !valid) {
                return valid;
            }
        }
        // The repetition spans from its item's start to past the operator, and it replaces the
        // item in place.
        Node repetition{
            NodeKind::Repetition, {last->span.begin, scanner_.offset()}, {}, false, *count, {}};
        repetition.children.push_back(std::move(*last));
        *last = std::move(repetition);
        return {};
    }

    RepeatCount symbol_repetition() {
        const std::size_t start = scanner_.offset();
        const char symbol = scanner_.peek();
        scanner_.advance();
        // '*' gives 0 to unbounded, '+' gives 1 to unbounded, and '?' gives 0 to 1.
        RepeatCount count{symbol == '+' ? 1U : 0U, std::nullopt, false, symbol, start};
        if (symbol == '?') {
            count.maximum = 1;
        }
        return count;
    }

    /// Reads decimal digits; a count too large for 32 bits saturates.
    std::string_view read_digits(std::uint32_t& value) {
        const std::size_t start = scanner_.offset();
        std::uint64_t total = 0;
        while (std::isdigit(static_cast<unsigned char>(scanner_.peek()))) {
            // The total is capped at every step, so it can never overflow. "99999999999" becomes
            // 4294967295, which `check_assertion_count` then refuses as too big.
            total = std::min<std::uint64_t>(total * 10 + (scanner_.peek() - '0'),
                                            std::numeric_limits<std::uint32_t>::max());
            scanner_.advance();
        }
        value = static_cast<std::uint32_t>(total);
        // The digits are returned so the caller can tell that none were read.
        return scanner_.since(start);
    }

    std::expected<RepeatCount, PatternFault> counted_repetition() {
        const std::size_t start = scanner_.offset();
        scanner_.advance();
        RepeatCount count;
        count.symbol = '{';
        count.offset = start;
        const std::string_view minimum = read_digits(count.minimum);
        // "{3}" sets both counts to 3, "{3,}" leaves the maximum unbounded, and "{3,5}" sets it to
        // 5.
        if (scanner_.consume(",")) {
            std::uint32_t maximum = 0;
            if (!read_digits(maximum).empty()) {
                count.maximum = maximum;
            }
        } else {
            count.maximum = count.minimum;
        }
        // The end of input is checked first, so "a{3" reports an unclosed repetition rather than
        // an invalid one.
        if (scanner_.at_end()) {
            return fault(start, "unclosed counted repetition");
        }
        // "{,5}" has no minimum and is refused.
        if (minimum.empty() || !scanner_.consume("}")) {
            return fault(start, "invalid counted repetition");
        }
        return count;
    }

    /// PCRE2 checks the counts of the repetitions it sees; a repeated assertion is written
    /// without its count, so the same checks are made here.
    static std::expected<void, PatternFault> check_assertion_count(const RepeatCount& count) {
        // An unbounded maximum counts as 0 here. "{70000}" is too big, and "{5,2}" is out of
        // order.
        const std::uint32_t largest = std::max(count.minimum, count.maximum.value_or(0));
        if (largest > max_repeat_count) {
            return fault(count.offset, "number too big in {} quantifier");
        }
        if (count.maximum && *count.maximum < count.minimum) {
            return fault(count.offset, "numbers out of order in {} quantifier");
        }
        return {};
    }

    // One cursor is shared by every reader, and each reader leaves it just past its construct.
    Scanner scanner_;
    // These are the flags in force at the cursor, changed by group openings and flag settings.
    ScopeFlags flags_;
    // Every node's text part points into this buffer, which is moved into the result at the end.
    TranslatedPattern pieces_;
};

}  // namespace

// A fresh Parser is made for each call, so no flags or text carry over from one pattern to the
// next.
std::expected<ParsedPattern, PatternFault> parse(std::string_view pattern) {
    return Parser(pattern).run();
}

}  // namespace korvel::pattern_engine
