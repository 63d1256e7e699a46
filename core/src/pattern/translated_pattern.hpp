#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::pattern_engine {

/// Most loops one pattern may give an iteration check (PCRE2 numbers callouts up to 255).
inline constexpr std::uint32_t max_iteration_checks = 255;

/// The capturing groups of a translated pattern by their PCRE2 numbers: the user's own, and the
/// hidden ones that iteration checks read.
struct CaptureLayout {
    /// The PCRE2 number of each of the user's groups, in the user's order.
    std::vector<std::uint32_t> user_groups;
    /// For iteration check k (at index k - 1), the PCRE2 number of the hidden group that marks
    /// where its loop starts; the next group marks where the current iteration starts.
    std::vector<std::uint32_t> loop_starts;
};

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
    /// Notes that one of the user's capturing groups opens at the end of the text.
    void open_capture();
    /// Turns the text from `translated_offset` to the end, one repeated group written at
    /// `user_offset`, into the body of a loop with iteration check `check` (1 up to
    /// `max_iteration_checks`): hidden groups mark where the loop and each iteration start, and
    /// the check's callout follows the body. The repetition operator is appended afterwards.
    void wrap_loop_body(std::size_t translated_offset, std::size_t user_offset,
                        std::uint32_t check);
    /// Where the capturing groups are, once the text is complete.
    [[nodiscard]] CaptureLayout capture_layout() const;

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

    struct CaptureOpening {
        std::size_t translated = 0;
        std::uint32_t check = 0;  // 0 for the user's groups
    };

    std::string text_;
    std::vector<Segment> segments_;
    std::vector<CaptureOpening> captures_;
};

}  // namespace korvel::pattern_engine
