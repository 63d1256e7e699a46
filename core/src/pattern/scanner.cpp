#include "pattern/scanner.hpp"

#include <algorithm>

namespace korvel::pattern_engine {
namespace {

/// White space that the x flag ignores.
bool is_pattern_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029;
}

}  // namespace

void Scanner::advance(std::size_t bytes) { offset_ = std::min(offset_ + bytes, text_.size()); }

bool Scanner::consume(std::string_view prefix) {
    if (!starts_with(prefix)) {
        return false;
    }
    advance(prefix.size());
    return true;
}

std::size_t Scanner::character_size() const {
    const auto lead = static_cast<unsigned char>(peek());
    std::size_t size = 1;
    if (lead >= 0xC0 && lead < 0xE0) {
        size = 2;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        size = 3;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        size = 4;
    }
    return std::min(size, text_.size() - offset_);
}

char32_t Scanner::peek_code_point() const {
    const std::size_t size = character_size();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(peek(i)); };
    if (size == 1) {
        return byte(0);
    }
    static constexpr unsigned char lead_masks[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t code_point = byte(0) & lead_masks[size];
    for (std::size_t i = 1; i < size; ++i) {
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    }
    return code_point;
}

std::string_view Scanner::take_character() {
    const std::size_t from = offset_;
    advance(character_size());
    return since(from);
}

void Scanner::skip_blanks_and_comments() {
    while (!at_end()) {
        if (peek() == '#') {
            while (!at_end() && peek() != '\n') {
                advance();
            }
        } else if (is_pattern_white_space(peek_code_point())) {
            take_character();
        } else {
            return;
        }
    }
}

}  // namespace korvel::pattern_engine
