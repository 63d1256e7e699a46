/*
 * Translates one bracket class into PCRE2 text that still matches a single character. The reader
 * consumes the class from the shared scanner member by member, turning each member or range into
 * PCRE2 class items kept with their source offsets in items_, while \W is only noted; write then
 * wraps the items according to negation, \W and the flags. With Unicode off, members that could
 * match part of a multi-byte character are refused, and under the i flag the class gets explicit
 * ASCII case pairs and is matched with i turned off.
 */
#include "pattern/bracket_class.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <variant>

#include "pattern/character_sets.hpp"
#include "pattern/escape.hpp"

namespace korvel::pattern_engine {
namespace {

/// One member of a class before it is known whether it starts a range.
using ClassAtom = std::variant<char32_t, PerlClass, Property>;

class BracketClassReader {
  public:
    // open_ is the offset of the '[', used for faults about the whole class and for the wrapping
    // text.
    BracketClassReader(Scanner& scanner, ScopeFlags flags)
        : scanner_(scanner), flags_(flags), open_(scanner.offset()) {}

    std::expected<void, PatternFault> read(TranslatedPattern& out) {
        scanner_.advance();
        skip_blanks();
        const bool negated = scanner_.consume("^");
        // A negated class with Unicode off would hold bytes that are only part of a character.
        if (negated && !flags_.unicode) {
            return fault(open_, refused::part_of_character);
        }
        // A ']' right after the opening stands for itself.
        for (bool first = true;; first = false) {
            skip_blanks();
            if (!first && scanner_.consume("]")) {
                break;
            }
            if (scanner_.at_end()) {
                return fault(open_, "unclosed character class");
            }
            // A failed member ends the read with its fault.
            if (auto member = read_member(); !member) {
                return member;
            }
        }
        write(negated, out);
        return {};
    }

  private:
    std::expected<void, PatternFault> read_member() {
        const std::size_t start = scanner_.offset();
        // "[:" is tested before a bare '[', which is refused as nesting.
        if (scanner_.starts_with("[:")) {
            return read_posix_class();
        }
        if (scanner_.peek() == '[') {
            return fault(start, "nested character classes are not supported");
        }
        if (scanner_.starts_with("&&") || scanner_.starts_with("--") ||
            scanner_.starts_with("~~")) {
            return fault(start, "character class set operations are not supported");
        }
        auto atom = read_atom();
        if (!atom) {
            return std::unexpected(atom.error());
        }
        skip_blanks();
        // Blanks are skipped before the '-' test, so under the x flag "a - z" is still a range.
        if (!starts_range()) {
            add(start, *atom);
            return {};
        }
        return read_range(start, *atom);
    }

    /// Whether a '-' here joins the member before it to the next one; a '-' just before the
    /// closing ']' stands for itself.
    [[nodiscard]] bool starts_range() const {
        if (scanner_.peek() != '-') {
            return false;
        }
        // A copy looks past the '-' without consuming it: in "[a-]" the dash is a member, in
        // "[a-z]" it joins a range.
        Scanner after_dash = scanner_;
        after_dash.advance();
        if (flags_.extended) {
            after_dash.skip_blanks_and_comments();
        }
        return !after_dash.at_end() && after_dash.peek() != ']';
    }

    void skip_blanks() {
        if (flags_.extended) {
            scanner_.skip_blanks_and_comments();
        }
    }

    std::expected<void, PatternFault> read_range(std::size_t start, const ClassAtom& first) {
        // "a--b" reads as a set operation and is refused.
        if (scanner_.starts_with("--")) {
            return fault(scanner_.offset(), "character class set operations are not supported");
        }
        // Only single characters can bound a range, so "\d-z" is refused.
        if (!std::holds_alternative<char32_t>(first)) {
            return fault(scanner_.offset(), "invalid character class range");
        }
        scanner_.advance();
        skip_blanks();
        const auto last = read_atom();
        if (!last) {
            return std::unexpected(last.error());
        }
        if (!std::holds_alternative<char32_t>(*last)) {
            return fault(start, "invalid character class range");
        }
        const char32_t low = std::get<char32_t>(first);
        const char32_t high = std::get<char32_t>(*last);
        // "z-a" is refused instead of matching nothing.
        if (high < low) {
            return fault(start, "character class range is out of order");
        }
        // Under the i flag with Unicode off, "a-f" becomes "a-fA-F".
        items_.emit(start, ranges_text(with_ascii_cases({{low, high}})));
        return {};
    }

    std::expected<ClassAtom, PatternFault> read_atom() {
        const std::size_t start = scanner_.offset();
        auto atom = read_escape_or_character();
        if (!atom || flags_.unicode) {
            return atom;
        }
        // With Unicode off, a class is a set of bytes: one above 0x7F, or the complement of an
        // ASCII class, would hold bytes that are only part of a character.
        const auto* code_point = std::get_if<char32_t>(&*atom);
        const auto* perl_class = std::get_if<PerlClass>(&*atom);
        if ((code_point != nullptr && *code_point >= 0x80) ||
            (perl_class != nullptr && is_negated(*perl_class))) {
            return fault(start, refused::part_of_character);
        }
        return atom;
    }

    std::expected<ClassAtom, PatternFault> read_escape_or_character() {
        if (scanner_.peek() != '\\') {
            return scanner_.take_code_point();
        }
        const std::size_t start = scanner_.offset();
        auto escape = read_escape(scanner_);
        if (!escape) {
            return std::unexpected(escape.error());
        }
        return std::visit(
            [&](const auto& value) -> std::expected<ClassAtom, PatternFault> {
                // Escapes read as assertions are refused; every other escape is a class member.
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, Assertion>) {
                    return fault(start, "assertions are not allowed in a character class");
                } else {
                    return value;
                }
            },
            *escape);
    }

    /// Under the i flag with Unicode off, `ranges` with the other ASCII case of their letters
    /// (the class is then matched with PCRE2's i off, which would fold beyond ASCII).
    [[nodiscard]] std::vector<CodePointRange> with_ascii_cases(
        std::vector<CodePointRange> ranges) const {
        if (!ascii_caseless()) {
            return ranges;
        }
        // Only the original ranges are visited. For {'X','c'}, the lower-case pass keeps 'a'..'c'
        // and adds 'A'..'C'; the upper-case pass keeps 'X'..'Z' and adds 'x'..'z'.
        const std::size_t count = ranges.size();
        for (std::size_t i = 0; i < count; ++i) {
            for (const auto& [from, to] : {std::pair{U'a', U'A'}, std::pair{U'A', U'a'}}) {
                const char32_t first = std::max(ranges[i].first, from);
                // from + 25 is 'z' or 'Z', the end of that alphabet.
                const char32_t last = std::min<char32_t>(ranges[i].last, from + 25);
                if (first <= last) {
                    ranges.push_back({first - from + to, last - from + to});
                }
            }
        }
        return ranges;
    }

    [[nodiscard]] bool ascii_caseless() const { return flags_.caseless && !flags_.unicode; }

    std::expected<void, PatternFault> read_posix_class() {
        const std::size_t start = scanner_.offset();
        scanner_.advance(2);
        const bool negated = scanner_.consume("^");
        const std::size_t name_start = scanner_.offset();
        // Names are lower-case letters only, so "[:Alpha:]" stops at 'A', misses ":]" and is
        // refused as nesting.
        while (std::islower(static_cast<unsigned char>(scanner_.peek()))) {
            scanner_.advance();
        }
        const std::string_view name = scanner_.since(name_start);
        if (!scanner_.consume(":]")) {
            return fault(start, "nested character classes are not supported");
        }
        const auto ranges = posix_class(name);
        if (!ranges) {
            return fault(start, "unknown POSIX character class name");
        }
        if (negated && !flags_.unicode) {
            return fault(start, refused::part_of_character);
        }
        // A negated POSIX class, reachable only with Unicode on, becomes the complement of its
        // ranges up to last_code_point.
        items_.emit(start, ranges_text(negated ? complement(*ranges) : with_ascii_cases(*ranges)));
        return {};
    }

    void add(std::size_t start, const ClassAtom& atom) {
        if (const auto* code_point = std::get_if<char32_t>(&atom)) {
            items_.emit(start, ranges_text(with_ascii_cases({{*code_point, *code_point}})));
        } else if (const auto* property = std::get_if<Property>(&atom)) {
            items_.emit(start, property_text(*property, flags_.caseless, true));
        } else if (!flags_.unicode) {
            // With Unicode off read_atom has refused \D, \S and \W, so this is an ASCII \d, \s or
            // \w.
            items_.emit(start, ranges_text(ascii_class(std::get<PerlClass>(atom))));
        } else if (std::get<PerlClass>(atom) == PerlClass::NotWord) {
            // \W adds no item; write places it outside the brackets.
            not_word_ = true;
        } else {
            items_.emit(start, class_items(std::get<PerlClass>(atom)));
        }
    }

    /// Writes the class. PCRE2 cannot put the complement of several properties (\W) inside
    /// brackets, so a class holding \W beside other members becomes an alternation (or, when
    /// negated, a look-ahead that excludes the other members), still one character wide.
    void write(bool negated, TranslatedPattern& out) const {
        const std::string_view word = word_properties;
        // This branch needs no negation or \W handling: both are refused with Unicode off.
        if (ascii_caseless()) {
            out.emit(open_, "(?-i:[");
            out.append(items_);
            out.emit(open_, "])");
        } else if (!not_word_) {
            out.emit(open_, negated ? "[^" : "[");
            out.append(items_);
            out.emit(open_, "]");
        } else if (items_.text().empty()) {
            out.emit(open_, negated ? "[" : "[^");
            out.emit(open_, word);
            out.emit(open_, "]");
        } else {
            // For "[a\W]" this gives "(?:[a]|[^...])"; for "[^a\W]", "(?:(?![a])[...])", where ...
            // is word_properties.
            out.emit(open_, negated ? "(?:(?![" : "(?:[");
            out.append(items_);
            out.emit(open_, negated ? "])[" : "]|[^");
            out.emit(open_, word);
            out.emit(open_, "])");
        }
    }

    Scanner& scanner_;
    ScopeFlags flags_;
    std::size_t open_;
    TranslatedPattern items_;
    bool not_word_ = false;
};

}  // namespace

std::expected<void, PatternFault> translate_bracket_class(Scanner& scanner, ScopeFlags flags,
                                                          TranslatedPattern& out) {
    return BracketClassReader(scanner, flags).read(out);
}

}  // namespace korvel::pattern_engine
