#pragma once

#include <string_view>

namespace korvel::pattern_engine {

/// Whether PCRE2 knows `name` (written loosely, long or short) as a Unicode script.
[[nodiscard]] bool is_script_name(std::string_view name);

}  // namespace korvel::pattern_engine
