/*
 * Implements Scanner's byte and UTF-8 steps over a pattern, and the skipping of what the x flag
 * ignores; every step is clamped to the text's end, and reads at the end yield '\0'.
 */
#include "pattern/scanner.hpp"

#include <algorithm>

#include "korvel/utf8.hpp"

namespace korvel::pattern_engine {
namespace {

/// White space that the x flag ignores.
bool is_pattern_white_space(char32_t c) {
    // Tab through carriage return, space, NEL, the two direction marks, and the line and paragraph
    // separators.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029;
}

}  // namespace

// Clamped so offset_ never exceeds text_.size(), which remaining() relies on to avoid wrapping
// below zero.
void Scanner::advance(std::size_t bytes) { offset_ = std::min(offset_ + bytes, text_.size()); }

bool Scanner::consume(std::string_view prefix) {
    if (!starts_with(prefix)) {
        return false;
    }
    advance(prefix.size());
    return true;
}

char32_t Scanner::peek_code_point() const {
    return at_end() ? U'\0' : utf8::decode_at(text_, offset_).code_point;
}

char32_t Scanner::take_code_point() {
    if (at_end()) {
        return U'\0';
    }
    const utf8::Character character = utf8::decode_at(text_, offset_);
    advance(character.length);
    return character.code_point;
}

void Scanner::skip_blanks_and_comments() {
    while (!at_end()) {
        if (peek() == '#') {
            // A comment runs to the newline, not through it; the next loop turn drops the newline
            // as white space.
            while (!at_end() && peek() != '\n') {
                advance();
            }
        } else if (is_pattern_white_space(peek_code_point())) {
            take_code_point();
        } else {
            return;
        }
    }
}

}  // namespace korvel::pattern_engine
