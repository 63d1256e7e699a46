#include "korvel/utf8.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace korvel::utf8 {
namespace {

/// How the bytes at one position read: `length` bytes were taken, forming a well-formed
/// character when `valid`, otherwise the maximal ill-formed subpart.
struct Scan {
    std::size_t length;
    bool valid;
};

bool is_ascii_byte(char c) { return static_cast<unsigned char>(c) < 0x80; }

/// Whether `c` can start a character of two to four bytes.
bool can_lead(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0xC2 && byte <= 0xF4;
}

Scan scan_at(std::string_view bytes, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return {1, true};
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;    // overlong forms
        high = lead == 0xED ? 0x9F : high;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;    // overlong forms
        high = lead == 0xF4 ? 0x8F : high;  // past U+10FFFF
    } else {
        return {1, false};
    }
    // The second byte has the narrowed range; later ones any continuation byte. The scan stops
    // at the first byte that cannot continue, which bounds the maximal subpart.
    std::size_t taken = 1;
    while (taken < length && at + taken < bytes.size()) {
        const unsigned char next = byte(at + taken);
        const bool fits = taken == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!fits) {
            break;
        }
        ++taken;
    }
    return {taken, taken == length};
}

/// How many bytes `bytes` starts with that are ASCII, taken 32 at a time: most output is.
std::size_t ascii_prefix(std::string_view bytes) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    constexpr std::size_t kBlock = 32;
    std::size_t at = 0;
    for (; at + kBlock <= bytes.size(); at += kBlock) {
        std::uint64_t words[4];
        std::memcpy(words, bytes.data() + at, kBlock);
        if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) {
            break;
        }
    }
    while (at < bytes.size() && is_ascii_byte(bytes[at])) {
        ++at;
    }
    return at;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

/// The White_Space characters outside ASCII, encoded.
constexpr std::array<std::string_view, 19> kWideWhiteSpace = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool is_ascii_white_space(char c) { return (c >= '\t' && c <= '\r') || c == ' '; }

/// Length of the White_Space character that `text` starts with, or 0.
std::size_t leading_white_space(std::string_view text) {
    if (is_ascii_byte(text.front())) {
        return is_ascii_white_space(text.front()) ? 1 : 0;
    }
    for (std::string_view space : kWideWhiteSpace) {
        if (text.starts_with(space)) {
            return space.size();
        }
    }
    return 0;
}

/// Length of the White_Space character that `text` ends with, or 0.
std::size_t trailing_white_space(std::string_view text) {
    // Wide characters end in a continuation byte, so an ASCII byte settles the question.
    if (is_ascii_byte(text.back())) {
        return is_ascii_white_space(text.back()) ? 1 : 0;
    }
    for (std::string_view space : kWideWhiteSpace) {
        if (text.ends_with(space)) {
            return space.size();
        }
    }
    return 0;
}

}  // namespace

Character decode_at(std::string_view bytes, std::size_t at) {
    const Scan scan = scan_at(bytes, at);
    if (!scan.valid) {
        return {U'\uFFFD', scan.length};
    }
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    // The lead byte keeps 7, 5, 4 or 3 bits by length; each continuation byte 6.
    static constexpr std::array<char32_t, 5> lead_bits = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code_point = byte(0) & lead_bits[scan.length];
    for (std::size_t i = 1; i < scan.length; ++i) {
        code_point = code_point << 6 | (byte(i) & 0x3F);
    }
    return {code_point, scan.length};
}

std::size_t first_fault(std::string_view bytes) {
    for (std::size_t at = ascii_prefix(bytes); at < bytes.size();) {
        const Scan scan = scan_at(bytes, at);
        if (!scan.valid) {
            // A byte that cannot lead is the fault itself; after a lead, the byte that could
            // not continue the character is, or the end.
            return can_lead(bytes[at]) ? at + scan.length : at;
        }
        at += scan.length;
        if (at < bytes.size() && is_ascii_byte(bytes[at])) {
            at += ascii_prefix(bytes.substr(at));
        }
    }
    return std::string_view::npos;
}

bool is_valid(std::string_view bytes) { return first_fault(bytes) == std::string_view::npos; }

OutputText decode_lossy(OutputText bytes) {
    if (is_valid(bytes)) {
        return bytes;
    }
    const std::string_view input = bytes;
    OutputText text;
    for (std::size_t at = 0; at < input.size();) {
        const Scan scan = scan_at(input, at);
        text.append(scan.valid ? input.substr(at, scan.length) : kReplacement);
        at += scan.length;
    }
    return text;
}

std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = leading_white_space(text);
        if (length == 0) {
            break;
        }
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        const std::size_t length = trailing_white_space(text);
        if (length == 0) {
            break;
        }
        text.remove_suffix(length);
    }
    return text;
}

void trim_white_space_in_place(OutputText& text) {
    const std::string_view trimmed = trim_white_space(text);
    const auto start = static_cast<std::size_t>(trimmed.data() - text.view().data());
    text.truncate(start + trimmed.size());
    text.drop_front(start);
}

}  // namespace korvel::utf8
