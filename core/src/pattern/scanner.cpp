#include "pattern/scanner.hpp"

#include <algorithm>

namespace korvel::pattern_engine {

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

}  // namespace korvel::pattern_engine
