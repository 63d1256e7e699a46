#include "pattern/translation.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korvel/utf8.hpp"
#include "pattern/bracket_class.hpp"
#include "pattern/character_sets.hpp"
#include "pattern/concat.hpp"
#include "pattern/empty_match.hpp"
#include "pattern/escape.hpp"
#include "pattern/group_opening.hpp"
#include "pattern/scanner.hpp"
#include "pattern/scope_flags.hpp"

namespace korvel::pattern_engine {
namespace {

/// What the last token was, to know whether a repetition operator may follow it.
enum class Previous { Nothing, Atom, Assertion, Quantifier, LazyQuantifier };

/// An open group: where it starts (in the user's pattern and in the translation), and the
/// flags outside it.
struct OpenGroup {
    std::size_t offset = 0;
    std::size_t translated_offset = 0;
    ScopeFlags outer_flags;
};

/// A group that has just closed, which a repetition operator may follow.
struct ClosedGroup {
    OpenGroup group;
    bool can_be_empty = false;
};

/// Word boundaries built from look-around over the Unicode word class, since PCRE2's \b uses
/// its own narrower \w.
std::string assertion_text(Assertion assertion) {
    const std::string word = concat({"[", word_properties, "]"});
    const std::string after_word = concat({"(?<=", word, ")"});
    const std::string after_other = concat({"(?<!", word, ")"});
    const std::string before_word = concat({"(?=", word, ")"});
    const std::string before_other = concat({"(?!", word, ")"});
    switch (assertion) {
        case Assertion::WordBoundary:
            return concat({"(?:", after_word, before_other, "|", after_other, before_word, ")"});
        case Assertion::NotWordBoundary:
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
            break;
    }
    return "\\z";
}

class Translator {
  public:
    explicit Translator(std::string_view pattern) : scanner_(pattern) {}

    std::expected<TranslatedPattern, PatternFault> run() {
        while (true) {
            if (flags_.extended) {
                scanner_.skip_blanks_and_comments();
            }
            if (scanner_.at_end()) {
                break;
            }
            if (auto token = translate_token(); !token) {
                return std::unexpected(token.error());
            }
        }
        if (!groups_.empty()) {
            return fault(groups_.back().offset, "unclosed group");
        }
        return std::move(out_);
    }

  private:
    std::expected<void, PatternFault> translate_token() {
        const std::size_t start = scanner_.offset();
        repeated_group_ = std::exchange(closed_group_, std::nullopt);
        switch (scanner_.peek()) {
            case '(':
                return open_group();
            case ')':
                return close_group();
            case '*':
            case '+':
            case '?':
                return repetition();
            case '{':
                return counted_repetition();
            case '[':
                previous_ = Previous::Atom;
                empty_matches_.item(false);
                return translate_bracket_class(scanner_, flags_, out_);
            case '\\':
                return escape();
            case '|':
            case '.':
            case '^':
            case '$':
                break;
            default:
                literal();
                return {};
        }
        const char symbol = scanner_.peek();
        scanner_.advance();
        out_.copy(start, scanner_.since(start));
        previous_ = symbol == '|'   ? Previous::Nothing
                    : symbol == '.' ? Previous::Atom
                                    : Previous::Assertion;
        if (symbol == '|') {
            empty_matches_.alternative();
        } else {
            empty_matches_.item(symbol != '.');
        }
        return {};
    }

    void literal() {
        const std::size_t start = scanner_.offset();
        const std::string_view character = scanner_.take_character();
        // Symbols that mean nothing here (such as ']' or '}') may mean something to PCRE2.
        if (character.size() == 1 && std::ispunct(static_cast<unsigned char>(character[0]))) {
            out_.emit(start, concat({"\\", character}));
        } else {
            out_.copy(start, character);
        }
        previous_ = Previous::Atom;
        empty_matches_.item(false);
    }

    std::expected<void, PatternFault> escape() {
        const std::size_t start = scanner_.offset();
        const auto escape = read_escape(scanner_);
        if (!escape) {
            return std::unexpected(escape.error());
        }
        previous_ = Previous::Atom;
        if (const auto* code_point = std::get_if<char32_t>(&*escape)) {
            out_.emit(start, code_point_text(*code_point));
        } else if (const auto* perl_class = std::get_if<PerlClass>(&*escape)) {
            out_.emit(start, standalone_class(*perl_class));
        } else if (const auto* property = std::get_if<Property>(&*escape)) {
            out_.emit(start, property_text(*property, flags_.caseless));
        } else {
            out_.emit(start, assertion_text(std::get<Assertion>(*escape)));
            previous_ = Previous::Assertion;
        }
        empty_matches_.item(previous_ == Previous::Assertion);
        return {};
    }

    std::expected<void, PatternFault> check_repeatable(std::size_t start) const {
        if (previous_ == Previous::Atom) {
            return {};
        }
        if (previous_ == Previous::Assertion) {
            return fault(start, "an assertion cannot be repeated");
        }
        return fault(start, "repetition operator missing expression");
    }

    std::expected<void, PatternFault> repetition() {
        const std::size_t start = scanner_.offset();
        const char symbol = scanner_.peek();
        if (previous_ == Previous::Quantifier && symbol == '+') {
            return fault(start, "possessive quantifiers are not supported");
        }
        if (previous_ == Previous::Quantifier && symbol == '?') {
            previous_ = Previous::LazyQuantifier;
        } else if (auto repeatable = check_repeatable(start); !repeatable) {
            return repeatable;
        } else {
            previous_ = Previous::Quantifier;
            if (symbol != '+') {
                empty_matches_.last_item_optional();
            }
            if (symbol != '?') {
                check_iterations();
            }
        }
        scanner_.advance();
        out_.copy(start, scanner_.since(start));
        return {};
    }

    std::string read_digits() {
        const std::size_t start = scanner_.offset();
        while (std::isdigit(static_cast<unsigned char>(scanner_.peek()))) {
            scanner_.advance();
        }
        return std::string(scanner_.since(start));
    }

    std::expected<void, PatternFault> counted_repetition() {
        const std::size_t start = scanner_.offset();
        if (auto repeatable = check_repeatable(start); !repeatable) {
            return repeatable;
        }
        scanner_.advance();
        const std::string minimum = read_digits();
        std::string text = concat({"{", minimum});
        if (scanner_.consume(",")) {
            text += ',';
            text += read_digits();
        }
        if (scanner_.at_end()) {
            return fault(start, "unclosed counted repetition");
        }
        if (minimum.empty() || !scanner_.consume("}")) {
            return fault(start, "invalid counted repetition");
        }
        const std::string_view significant = std::string_view(minimum).substr(
            std::min(minimum.find_first_not_of('0'), minimum.size()));
        if (significant.empty()) {
            empty_matches_.last_item_optional();
        }
        // Like * and +; loops with more mandatory iterations keep PCRE2's own rule.
        if (text.ends_with(',') && (significant.empty() || significant == "1")) {
            check_iterations();
        }
        out_.emit(start, concat({text, "}"}));
        previous_ = Previous::Quantifier;
        return {};
    }

    std::expected<void, PatternFault> open_group() {
        const std::size_t start = scanner_.offset();
        auto opening = read_group_opening(scanner_);
        if (!opening) {
            return std::unexpected(opening.error());
        }
        const std::size_t translated_offset = out_.text().size();
        if (opening->captures) {
            out_.open_capture();
        }
        out_.append(opening->text);
        if (opening->opens_group) {
            groups_.push_back({start, translated_offset, flags_});
            empty_matches_.open_group();
        }
        flags_ = opening->changes.applied_to(flags_);
        previous_ = Previous::Nothing;
        return {};
    }

    std::expected<void, PatternFault> close_group() {
        const std::size_t start = scanner_.offset();
        if (groups_.empty()) {
            return fault(start, "unopened group");
        }
        flags_ = groups_.back().outer_flags;
        closed_group_ = ClosedGroup{groups_.back(), empty_matches_.close_group()};
        groups_.pop_back();
        scanner_.advance();
        out_.copy(start, ")");
        previous_ = Previous::Atom;
        return {};
    }

    /// Before an unbounded repetition of a group that can match the empty text. An iteration
    /// after the first that matches nothing fails here, so that the repetition tries the
    /// group's other ways to match before it stops; PCRE2 would instead stop the repetition
    /// there and keep the empty iteration with its captures.
    void check_iterations() {
        if (!repeated_group_ || !repeated_group_->can_be_empty ||
            iteration_checks_ == max_iteration_checks) {
            return;
        }
        ++iteration_checks_;
        const OpenGroup& group = repeated_group_->group;
        out_.wrap_loop_body(group.translated_offset, group.offset, iteration_checks_);
    }

    Scanner scanner_;
    TranslatedPattern out_;
    std::vector<OpenGroup> groups_;
    std::optional<ClosedGroup> closed_group_;
    std::optional<ClosedGroup> repeated_group_;  // the group the current token may repeat
    EmptyMatchTracker empty_matches_;
    std::uint32_t iteration_checks_ = 0;
    ScopeFlags flags_;
    Previous previous_ = Previous::Nothing;
};

}  // namespace

std::expected<TranslatedPattern, PatternFault> translate(std::string_view pattern) {
    if (!utf8::is_valid(pattern)) {
        return fault(0, "pattern is not valid UTF-8");
    }
    return Translator(pattern).run();
}

}  // namespace korvel::pattern_engine
