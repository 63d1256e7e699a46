/*
 * Turns one backslash escape into an Escape (a code point, a Perl class, a property class or an
 * assertion) or into a PatternFault placed at the backslash. read_escape steps over the backslash
 * and the escape letter. It then tries the \b{...} word edges, then the one-letter escapes, then
 * the escapes that read hex digits or a property name. Any other ASCII symbol or blank stands for
 * itself, and whatever letter is left goes to refuse for a message that names the refused feature.
 * On success, each helper leaves the shared Scanner just after the text it read.
 */
#include "pattern/escape.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace korvel::pattern_engine {
namespace {

// Expects a hex digit; a letter in either case gives 10 to 15, e.g. 'E' becomes 'e' - 'a' + 10 =
// 14.
char32_t hex_value(char digit) {
    const auto byte = static_cast<unsigned char>(digit);
    return std::isdigit(byte) ? byte - '0' : std::tolower(byte) - 'a' + 10;
}

// UTF-16 surrogates are code points but not Unicode scalar values, so an escape may not name them.
bool is_surrogate(char32_t code_point) { return code_point >= 0xD800 && code_point <= 0xDFFF; }

/// Reads the digits of \x, \u or \U: either `digits` hex digits or any number of them in braces.
std::expected<Escape, PatternFault> read_hex(Scanner& scanner, std::size_t start,
                                             std::size_t digits) {
    // A brace allows any number of digits, ended by '}'; without one, exactly `digits` are read.
    const bool braced = scanner.consume("{");
    std::size_t count = 0;
    char32_t value = 0;
    // Unbraced, reading stops at `digits` digits, so "\x414" gives 0x41 and leaves '4' for the
    // caller. The capped value is at most 0x110000, so the next step, 0x110000 * 16 + 15, still
    // fits in char32_t.
    while (std::isxdigit(static_cast<unsigned char>(scanner.peek())) &&
           (braced || count < digits)) {
        // Saturate so that long digit strings cannot overflow.
        value = std::min(value * 16 + hex_value(scanner.peek()), last_code_point + 1);
        ++count;
        scanner.advance();
    }
    const bool complete = braced ? count > 0 && scanner.consume("}") : count == digits;
    if (!complete) {
        return fault(start, "invalid hexadecimal escape");
    }
    // A capped value is 0x110000, so over-long digit strings are refused here along with every
    // other value above the last code point.
    if (value > last_code_point || is_surrogate(value)) {
        return fault(start, "hexadecimal escape is not a Unicode scalar value");
    }
    return value;
}

/// Reads the name of \p or \P: one letter, or a name in braces.
std::expected<Escape, PatternFault> read_property(Scanner& scanner, std::size_t start,
                                                  bool negated) {
    // A letter right after \p or \P is the whole name, as in \pL.
    if (std::isalpha(static_cast<unsigned char>(scanner.peek()))) {
        std::string name(1, scanner.peek());
        scanner.advance();
        return Property{negated, name};
    }
    if (!scanner.consume("{")) {
        return fault(start, "invalid Unicode property class");
    }
    const std::size_t name_start = scanner.offset();
    // The name is taken as written, up to the first '}', without checking its characters.
    while (!scanner.at_end() && scanner.peek() != '}') {
        scanner.advance();
    }
    if (scanner.at_end()) {
        return fault(start, "unclosed Unicode property class");
    }
    const std::string name(scanner.since(name_start));
    scanner.advance();
    // \p{} is refused here, after its '}' has been read.
    if (name.empty()) {
        return fault(start, "invalid Unicode property class");
    }
    return Property{negated, name};
}

/// Reads the name of a word edge such as \b{start} after its "\b", or gives no value when the
/// braces do not hold a name (and so repeat the \b).
std::optional<std::expected<Escape, PatternFault>> read_word_edge(Scanner& scanner,
                                                                  std::size_t start) {
    // Letters and hyphens are enough for start, end, start-half and end-half.
    const auto is_name_character = [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '-';
    };
    // Two characters are peeked and none read, so \b{3} or \b{} stays untouched and its braces can
    // act as a repetition of \b.
    if (scanner.peek() != '{' || !is_name_character(scanner.peek(1))) {
        return std::nullopt;
    }
    scanner.advance();
    const std::size_t name_start = scanner.offset();
    while (is_name_character(scanner.peek())) {
        scanner.advance();
    }
    const std::string_view name = scanner.since(name_start);
    // Once a letter or hyphen follows '{', the braces must close right after the name, so
    // \b{start,} fails.
    if (!scanner.consume("}")) {
        return fault(start, "unclosed word boundary assertion");
    }
    if (name == "start") {
        return Assertion::WordStart;
    }
    if (name == "end") {
        return Assertion::WordEnd;
    }
    if (name == "start-half") {
        return Assertion::WordStartHalf;
    }
    if (name == "end-half") {
        return Assertion::WordEndHalf;
    }
    return fault(start, "unrecognized word boundary assertion");
}

/// The failure for an escape letter that the syntax refuses or does not know.
std::expected<Escape, PatternFault> refuse(char letter, const Scanner& scanner, std::size_t start) {
    // \g followed by '<' or a quote calls a group; any other \g, and \k, refers back to one.
    switch (letter) {
        case 'g':
            if (scanner.peek() == '<' || scanner.peek() == '\'') {
                return fault(start, refused::recursion);
            }
            return fault(start, refused::backreference);
        case 'k':
            return fault(start, refused::backreference);
        case '0':
        case 'o':
            return fault(start, "octal escapes are not supported");
        case 'K':
            return fault(start, "resetting the match start with \\K is not supported");
        case 'G':
            return fault(start, "the \\G anchor is not supported");
        case 'Q':
        case 'E':
            return fault(start, "quoting with \\Q...\\E is not supported");
        default:
            break;
    }
    // \1 to \9 are backreferences; \0 was refused as octal above.
    if (letter >= '1' && letter <= '9') {
        return fault(start, refused::backreference);
    }
    return fault(start, "unrecognized escape sequence");
}

/// Escapes of one character that stand for a code point, a class or an assertion.
std::optional<Escape> letter_escape(char letter) {
    // \< and \> give the same assertions as \b{start} and \b{end}.
    switch (letter) {
        case 'a':
            return U'\a';
        case 'f':
            return U'\f';
        case 't':
            return U'\t';
        case 'n':
            return U'\n';
        case 'r':
            return U'\r';
        case 'v':
            return U'\v';
        case 'd':
            return PerlClass::Digit;
        case 'D':
            return PerlClass::NotDigit;
        case 's':
            return PerlClass::Space;
        case 'S':
            return PerlClass::NotSpace;
        case 'w':
            return PerlClass::Word;
        case 'W':
            return PerlClass::NotWord;
        case 'b':
            return Assertion::WordBoundary;
        case 'B':
            return Assertion::NotWordBoundary;
        case 'A':
            return Assertion::TextStart;
        case 'z':
            return Assertion::TextEnd;
        case '<':
            return Assertion::WordStart;
        case '>':
            return Assertion::WordEnd;
        default:
            return std::nullopt;
    }
}

}  // namespace

// `start` is the backslash's offset, so every fault below points at the backslash.
std::expected<Escape, PatternFault> read_escape(Scanner& scanner) {
    const std::size_t start = scanner.offset();
    scanner.advance();
    if (scanner.at_end()) {
        return fault(start, "incomplete escape sequence");
    }
    const char letter = scanner.peek();
    const auto byte = static_cast<unsigned char>(letter);
    // Refusing bytes of 0x80 and up here lets the ispunct test below see only ASCII.
    if (byte >= 0x80) {
        return fault(start, "unrecognized escape sequence");
    }
    scanner.advance();
    // The word edges are tried first, since letter_escape would take \b as a plain boundary and
    // leave the braces unread.
    if (letter == 'b') {
        if (auto word_edge = read_word_edge(scanner, start)) {
            return *word_edge;
        }
    }
    if (const auto escape = letter_escape(letter)) {
        return *escape;
    }
    // These letters need more text after them.
    switch (letter) {
        case 'x':
            return read_hex(scanner, start, 2);
        case 'u':
            return read_hex(scanner, start, 4);
        case 'U':
            return read_hex(scanner, start, 8);
        case 'p':
        case 'P':
            return read_property(scanner, start, letter == 'P');
        default:
            break;
    }
    // Any other escaped ASCII symbol or blank stands for itself.
    if (byte == ' ' || std::ispunct(byte)) {
        return static_cast<char32_t>(byte);
    }
    return refuse(letter, scanner, start);
}

}  // namespace korvel::pattern_engine
