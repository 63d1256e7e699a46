#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::pattern_engine {

/// PCRE2 pattern text built from a user's pattern, with a map from each place in the text back
/// to the place in the user's pattern it came from (to mark where PCRE2 found a fault).
class TranslatedPattern {
  public:
    /// Appends `text` produced for the construct that starts at `user_offset`; every place in
    /// `text` maps back to that start.
    void emit(std::size_t user_offset, std::string_view text);
    /// Appends `text` copied unchanged from `user_offset`; each byte maps to its own source.
    void copy(std::size_t user_offset, std::string_view text);
    /// Appends another translation, keeping its map.
    void append(const TranslatedPattern& other);

    /// The PCRE2 pattern text.
    [[nodiscard]] const std::string& text() const { return text_; }
    /// The place in the user's pattern of the fault that PCRE2 reports at `translated_offset`:
    /// inside text copied unchanged, the same place; otherwise the start of the construct whose
    /// translation holds the byte before the offset.
    [[nodiscard]] std::size_t user_offset(std::size_t translated_offset) const;

  private:
    struct Segment {
        std::size_t translated = 0;
        std::size_t user = 0;
        std::size_t copied = 0;  // bytes that map one to one; past them, the segment maps to `user`
    };

    std::string text_;
    std::vector<Segment> segments_;
};

}  // namespace korvel::pattern_engine
