#pragma once

#include <cstddef>
#include <string_view>

namespace korvel::pattern_engine {

/// A read position in a pattern's text that steps over bytes and UTF-8 characters.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    /// Whether every byte has been read.
    [[nodiscard]] bool at_end() const { return offset_ >= text_.size(); }
    /// Number of bytes not yet read.
    [[nodiscard]] std::size_t remaining() const { return text_.size() - offset_; }
    /// Byte offset of the read position.
    [[nodiscard]] std::size_t offset() const { return offset_; }
    /// The byte `ahead` bytes past the read position, or '\0' past the end.
    [[nodiscard]] char peek(std::size_t ahead = 0) const {
        return offset_ + ahead < text_.size() ? text_[offset_ + ahead] : '\0';
    }
    /// Whether the unread text begins with `prefix`.
    [[nodiscard]] bool starts_with(std::string_view prefix) const {
        return text_.substr(offset_).starts_with(prefix);
    }
    /// Moves the read position `bytes` further, at most to the end.
    void advance(std::size_t bytes = 1);
    /// Consumes `prefix` when the unread text begins with it.
    bool consume(std::string_view prefix);

    /// The code point at the read position ('\0' at the end).
    [[nodiscard]] char32_t peek_code_point() const;
    /// Reads one character and returns its code point.
    char32_t take_code_point();
    /// Reads past the blanks and '#' comments (to the end of the line) that the x flag ignores.
    void skip_blanks_and_comments();

    /// The bytes from `from` to the read position.
    [[nodiscard]] std::string_view since(std::size_t from) const {
        return text_.substr(from, offset_ - from);
    }

  private:
    std::string_view text_;
    std::size_t offset_ = 0;
};

}  // namespace korvel::pattern_engine
