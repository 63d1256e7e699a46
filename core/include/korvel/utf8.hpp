#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "korvel/output_text.hpp"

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

/// Where `bytes` stops being well-formed UTF-8: the index of the first byte that no well-formed
/// text could hold there, or `bytes.size()` when the text ends inside a character. `npos` when
/// all of it is well-formed.
[[nodiscard]] std::size_t first_fault(std::string_view bytes);

/// `bytes` as UTF-8 text: each maximal ill-formed subpart becomes one U+FFFD. Well-formed input
/// is handed back as it is, without a copy.
[[nodiscard]] OutputText decode_lossy(OutputText bytes);

/// `text` without the characters of the Unicode White_Space property at either end. `text` is
/// UTF-8; the result views the same characters.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

/// Trims `text` as `trim_white_space` does, in its own storage: a large text is not copied.
void trim_white_space_in_place(OutputText& text);

}  // namespace korvel::utf8
