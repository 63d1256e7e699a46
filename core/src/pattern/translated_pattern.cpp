/*
 * Builds the PCRE2 text and, beside it, a sorted list of segments. Each segment records where a
 * piece starts in the translation, which user offset it maps to, and how many of its leading bytes
 * map one to one. Appending another translation shifts its segment starts by the current text
 * length, which keeps the list sorted for the binary search in user_offset.
 */
#include "pattern/translated_pattern.hpp"

#include <algorithm>
#include <string>

namespace korvel::pattern_engine {

void TranslatedPattern::emit(std::size_t user_offset, std::string_view text) {
    segments_.push_back({text_.size(), user_offset, 0});
    text_ += text;
}

void TranslatedPattern::copy(std::size_t user_offset, std::string_view text) {
    segments_.push_back({text_.size(), user_offset, text.size()});
    text_ += text;
}

void TranslatedPattern::append(const TranslatedPattern& other, const Part& part) {
    for (std::size_t i = part.segments_begin; i < part.segments_end; ++i) {
        const Segment& segment = other.segments_[i];
        segments_.push_back(
            {text_.size() + segment.translated - part.text_begin, segment.user, segment.copied});
    }
    text_.append(other.text_, part.text_begin, part.text_end - part.text_begin);
}

void TranslatedPattern::append(const TranslatedPattern& other) {
    for (const Segment& segment : other.segments_) {
        segments_.push_back({text_.size() + segment.translated, segment.user, segment.copied});
    }
    text_ += other.text_;
}

std::size_t TranslatedPattern::user_offset(std::size_t translated_offset) const {
    // PCRE2 places a fault at or just after the offending item, so the byte before the offset
    // tells which construct is at fault.
    if (translated_offset == 0) {
        return 0;
    }
    const std::size_t at_fault = translated_offset - 1;
    const auto after = std::upper_bound(
        segments_.begin(), segments_.end(), at_fault,
        [](std::size_t offset, const Segment& segment) { return offset < segment.translated; });
    // A fault before the first segment's start maps to the pattern's start.
    if (after == segments_.begin()) {
        return 0;
    }
    const Segment& segment = *std::prev(after);
    if (at_fault - segment.translated < segment.copied) {
        // Example: a segment copied from user offset 10, starting at translated offset 4 with 5
        // bytes; offset 7 gives at_fault 6, which is inside the copy, so the result is 10+3=13.
        return segment.user + (translated_offset - segment.translated);
    }
    // Past the copied bytes, and for emitted text, the whole segment maps to its construct's
    // start.
    return segment.user;
}

}  // namespace korvel::pattern_engine
