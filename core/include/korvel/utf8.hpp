#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel::utf8 {

/// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
[[nodiscard]] bool is_valid(std::string_view bytes);

/// One character read from UTF-8 bytes.
struct Character {
    char32_t code_point = 0;
    /// Bytes it takes; at least 1.
    std::size_t length = 1;
};

/// The character at byte `at` of `bytes` (which must be before the end): a well-formed one, or
/// U+FFFD for the maximal ill-formed subpart found there.
[[nodiscard]] Character decode_at(std::string_view bytes, std::size_t at);

/// `bytes` as UTF-8 text: each maximal ill-formed subpart becomes one U+FFFD. Well-formed input
/// is handed back as it is, without a copy.
[[nodiscard]] std::string decode_lossy(std::string bytes);

/// `text` without the characters of the Unicode White_Space property at either end. `text` is
/// UTF-8; the result views the same characters.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

}  // namespace korvel::utf8
