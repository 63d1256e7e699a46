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

void TranslatedPattern::append(const TranslatedPattern& other) {
    for (const Segment& segment : other.segments_) {
        segments_.push_back({text_.size() + segment.translated, segment.user, segment.copied});
    }
    for (const CaptureOpening& capture : other.captures_) {
        captures_.push_back({text_.size() + capture.translated, capture.check});
    }
    text_ += other.text_;
}

void TranslatedPattern::open_capture() { captures_.push_back({text_.size(), 0}); }

void TranslatedPattern::wrap_loop_body(std::size_t translated_offset, std::size_t user_offset,
                                       std::uint32_t check) {
    constexpr std::string_view loop_opening = "()(?:()";
    const auto shifted = std::ranges::find_if(
        segments_, [&](const Segment& segment) { return segment.translated >= translated_offset; });
    for (auto segment = shifted; segment != segments_.end(); ++segment) {
        segment->translated += loop_opening.size();
    }
    segments_.insert(shifted, {translated_offset, user_offset, 0});
    for (CaptureOpening& capture : captures_) {
        if (capture.translated >= translated_offset) {
            capture.translated += loop_opening.size();
        }
    }
    captures_.push_back({translated_offset, check});
    captures_.push_back({translated_offset + loop_opening.find("()", 1), check});
    text_.insert(translated_offset, loop_opening);
    emit(user_offset, "(?C" + std::to_string(check) + "))");
}

CaptureLayout TranslatedPattern::capture_layout() const {
    std::vector<CaptureOpening> in_order = captures_;
    std::ranges::stable_sort(in_order, {}, &CaptureOpening::translated);
    CaptureLayout layout;
    std::uint32_t checks = 0;
    for (const CaptureOpening& capture : captures_) {
        checks = std::max(checks, capture.check);
    }
    layout.loop_starts.assign(checks, 0);
    std::uint32_t number = 0;
    for (const CaptureOpening& capture : in_order) {
        ++number;
        if (capture.check == 0) {
            layout.user_groups.push_back(number);
        } else if (layout.loop_starts[capture.check - 1] == 0) {
            // The first of a loop's two hidden groups marks where the loop starts.
            layout.loop_starts[capture.check - 1] = number;
        }
    }
    return layout;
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
    if (after == segments_.begin()) {
        return 0;
    }
    const Segment& segment = *std::prev(after);
    if (at_fault - segment.translated < segment.copied) {
        return segment.user + (translated_offset - segment.translated);
    }
    return segment.user;
}

}  // namespace korvel::pattern_engine
