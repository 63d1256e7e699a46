#include "korvel/utf8.hpp"

#include <array>
#include <cstddef>

namespace korvel::utf8 {
namespace {

/// How the bytes at one position read: `length` bytes were taken, forming a well-formed
/// character when `valid`, otherwise the maximal ill-formed subpart.
struct Scan {
    std::size_t length;
    bool valid;
};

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

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

/// The White_Space characters outside ASCII, encoded.
constexpr std::array<std::string_view, 19> kWideWhiteSpace = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool is_ascii_white_space(char c) { return (c >= '\t' && c <= '\r') || c == ' '; }

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

/// Length of the White_Space character that `text` starts with, or 0.
std::size_t leading_white_space(std::string_view text) {
    if (is_ascii(text.front())) {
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
    if (is_ascii(text.back())) {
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

bool is_valid(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const Scan scan = scan_at(bytes, at);
        if (!scan.valid) {
            return false;
        }
        at += scan.length;
    }
    return true;
}

std::string decode_lossy(std::string bytes) {
    if (is_valid(bytes)) {
        return bytes;
    }
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t at = 0; at < bytes.size();) {
        const Scan scan = scan_at(bytes, at);
        if (scan.valid) {
            text.append(bytes, at, scan.length);
        } else {
            text.append(kReplacement);
        }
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

}  // namespace korvel::utf8
