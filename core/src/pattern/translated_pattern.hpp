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
    /// A stretch of a translation, from one `end()` to a later one.
    struct Part {
        std::size_t text_begin = 0;
        std::size_t text_end = 0;
        std::size_t segments_begin = 0;
        std::size_t segments_end = 0;
    };

    /// Appends `text` produced for the construct that starts at `user_offset`; every place in
    /// `text` maps back to that start.
    void emit(std::size_t user_offset, std::string_view text);
    /// Appends `text` copied unchanged from `user_offset`; each byte maps to its own source.
    void copy(std::size_t user_offset, std::string_view text);
    /// Makes room for `text_bytes` of text in `segments` pieces.
    void reserve(std::size_t text_bytes, std::size_t segments) {
        text_.reserve(text_bytes);
        segments_.reserve(segments);
    }
    /// Appends another translation, keeping its map.
    void append(const TranslatedPattern& other);
    /// Appends a part of another translation, keeping its map.
    void append(const TranslatedPattern& other, const Part& part);
    /// The empty part at the end, which `extend` makes into the part appended since.
    [[nodiscard]] Part end() const {
        return {text_.size(), text_.size(), segments_.size(), segments_.size()};
    }
    /// `part` extended to the end.
    [[nodiscard]] Part extend(Part part) const {
        part.text_end = text_.size();
        part.segments_end = segments_.size();
        return part;
    }

    /// Number of pieces the map is made of.
    [[nodiscard]] std::size_t segment_count() const { return segments_.size(); }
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
