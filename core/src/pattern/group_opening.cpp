/*
 * Reads a group's opening, from its '(' to where the group's content starts, and writes its PCRE2
 * text into a GroupOpening. read_group_opening first refuses (*...) verbs and the openings that
 * PCRE2 knows but the syntax refuses, with a fault at the '('. It then tells non-capturing groups,
 * named groups, flag settings and plain capturing groups apart by their prefix. A flag setting
 * records in ScopeFlagChanges the flags the translation applies itself and passes only the others
 * to PCRE2, so a setting without such flags emits no text.
 */
#include "pattern/group_opening.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "pattern/concat.hpp"

namespace korvel::pattern_engine {
namespace {

/// Group openings that PCRE2 knows and the syntax refuses, by the text after the '('.
struct RefusedOpening {
    std::string_view prefix;
    std::string_view description;
};

// These are checked before the accepted openings, so "(?<=" and "(?<!" are refused rather than
// read as named groups by the "(?<" branch.
constexpr std::array<RefusedOpening, 13> refused_openings = {{
    {"?=", refused::look_around},
    {"?!", refused::look_around},
    {"?<=", refused::look_around},
    {"?<!", refused::look_around},
    {"?P=", refused::backreference},
    {"?P>", refused::recursion},
    {"?&", refused::recursion},
    {"?>", refused::atomic_group},
    {"?(", "conditionals are not supported"},
    {"?C", "callouts are not supported"},
    {"?|", "branch reset groups are not supported"},
    {"?#", "comment groups are not supported"},
    {"?'", "group names are written (?P<name>...) or (?<name>...)"},
}};

// Names after "(*" that mean a look-around, compared whole against the run of letters and
// underscores read.
constexpr std::array<std::string_view, 12> look_around_verbs = {
    "pla",
    "plb",
    "nla",
    "nlb",
    "napla",
    "naplb",
    "positive_lookahead",
    "positive_lookbehind",
    "negative_lookahead",
    "negative_lookbehind",
    "non_atomic_positive_lookahead",
    "non_atomic_positive_lookbehind",
};

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)); }

// Letters, digits and '_', not starting with a digit: "g1" passes, while "1g" and the empty name
// fail.
bool is_valid_group_name(std::string_view name) {
    const auto is_word = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    return !name.empty() && !is_digit(name.front()) && std::ranges::all_of(name, is_word);
}

// `scanner` does not move: a copy steps over the '(' so that the prefixes can be matched against
// the text after it.
std::optional<std::unexpected<PatternFault>> refused_opening(const Scanner& scanner) {
    const std::size_t start = scanner.offset();
    Scanner inside = scanner;
    inside.advance();
    for (const RefusedOpening& opening : refused_openings) {
        if (inside.starts_with(opening.prefix)) {
            return fault(start, opening.description);
        }
    }
    if (scanner.peek(1) != '?') {
        return std::nullopt;
    }
    // (?1), (?+1) and (?-1) call a group, while (?-i) clears a flag.
    const char after = scanner.peek(2);
    // Only one digit is looked at, so (?1x) is refused here too.
    if (is_digit(after) || ((after == '+' || after == '-') && is_digit(scanner.peek(3)))) {
        return fault(start, refused::recursion);
    }
    return std::nullopt;
}

/// Refuses (*VERB), (*pla:...), (*atomic:...) and their kin.
std::unexpected<PatternFault> refuse_verb(Scanner& scanner) {
    const std::size_t start = scanner.offset();
    // Skips "(*"; for (*pla:x) the name read is "pla".
    scanner.advance(2);
    const std::size_t name_start = scanner.offset();
    while (std::isalpha(static_cast<unsigned char>(scanner.peek())) || scanner.peek() == '_') {
        scanner.advance();
    }
    const std::string_view name = scanner.since(name_start);
    if (std::ranges::find(look_around_verbs, name) != look_around_verbs.end()) {
        return fault(start, refused::look_around);
    }
    if (name == "atomic") {
        return fault(start, refused::atomic_group);
    }
    return fault(start, "backtracking control verbs and (*...) options are not supported");
}

/// Reads a named group after its "(?P<" or "(?<".
std::expected<GroupOpening, PatternFault> read_named_group(Scanner& scanner, std::size_t start) {
    const std::size_t name_start = scanner.offset();
    // The name runs to the first '>', whatever it holds; its characters are checked afterwards.
    while (!scanner.at_end() && scanner.peek() != '>') {
        scanner.advance();
    }
    if (scanner.at_end()) {
        return fault(start, "unclosed capture group name");
    }
    const std::string_view name = scanner.since(name_start);
    if (!is_valid_group_name(name)) {
        // Unlike the other faults, this one points at the name, not at the '('.
        return fault(name_start, "invalid capture group name");
    }
    scanner.advance();
    GroupOpening opening;
    opening.captures = true;
    // Both "(?P<" and "(?<" are written as "(?<", placed at the '('.
    opening.text.emit(start, "(?<");
    // Copied so that PCRE2's complaints about the name (too long, used twice) point into it.
    opening.text.copy(name_start, name);
    opening.text.emit(start, ">");
    return opening;
}

/// Reads "(?flags)" or "(?flags:" after its "(?". Flags may be cleared after a '-'.
std::expected<GroupOpening, PatternFault> read_flags(Scanner& scanner, std::size_t start) {
    std::string set;
    std::string cleared;
    ScopeFlagChanges changes;
    bool clearing = false;
    bool flag_last = false;
    while (!scanner.at_end() && scanner.peek() != ')' && scanner.peek() != ':') {
        const char flag = scanner.peek();
        // Only the first '-' starts clearing; a second one, as in (?i-m-s), is an unrecognized
        // flag.
        if (flag == '-' && !clearing) {
            clearing = true;
        } else if (flag == '-' ||
                   std::string_view("imsxURu").find(flag) == std::string_view::npos) {
            return fault(scanner.offset(), "unrecognized flag");
        } else if (flag == 'x' || flag == 'R' || flag == 'u') {
            // Flags the translation applies on its own; PCRE2 never sees them.
            (flag == 'x'   ? changes.extended
             : flag == 'R' ? changes.crlf
                           : changes.unicode) = !clearing;
        } else {
            (clearing ? cleared : set) += flag;
            if (flag == 'i') {
                changes.caseless = !clearing;
            } else if (flag == 'm') {
                changes.multi_line = !clearing;
            } else if (flag == 's') {
                changes.dot_all = !clearing;
            }
        }
        flag_last = flag != '-';
        scanner.advance();
    }
    if (scanner.at_end()) {
        return fault(start, "unclosed group");
    }
    // "(?)" and "(?i-" fail here: no flag was read, or the last character was '-'.
    if (!flag_last) {
        return fault(scanner.offset(), "missing flag");
    }
    GroupOpening opening;
    opening.opens_group = scanner.peek() == ':';
    opening.changes = changes;
    scanner.advance();
    // (?i-sx: gives set "i" and cleared "s" (x goes to changes), so flags is "i-s" and the emitted
    // text is "(?i-s:".
    const std::string flags = concat({set, cleared.empty() ? "" : "-", cleared});
    if (opening.opens_group) {
        opening.text.emit(start, concat({"(?", flags, ":"}));
    } else if (!flags.empty()) {
        opening.text.emit(start, concat({"(?", flags, ")"}));
    }
    return opening;
}

}  // namespace

std::expected<GroupOpening, PatternFault> read_group_opening(Scanner& scanner) {
    const std::size_t start = scanner.offset();
    // Only a letter after "(*" makes a verb; other text after "(*" goes on to the checks below.
    if (scanner.starts_with("(*") && std::isalpha(static_cast<unsigned char>(scanner.peek(2)))) {
        return refuse_verb(scanner);
    }
    if (auto refused = refused_opening(scanner)) {
        return *refused;
    }
    GroupOpening opening;
    if (scanner.consume("(?:")) {
        opening.text.emit(start, "(?:");
        return opening;
    }
    if (scanner.consume("(?P<") || scanner.consume("(?<")) {
        return read_named_group(scanner, start);
    }
    if (scanner.consume("(?")) {
        return read_flags(scanner, start);
    }
    // A plain '(' opens a capturing group, and only the '(' is read.
    scanner.advance();
    opening.captures = true;
    opening.text.emit(start, "(");
    return opening;
}

}  // namespace korvel::pattern_engine
