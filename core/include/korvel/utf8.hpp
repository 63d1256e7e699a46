#pragma once

#include <string_view>

namespace korvel::utf8 {

/// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
[[nodiscard]] bool is_valid(std::string_view bytes);

}  // namespace korvel::utf8
