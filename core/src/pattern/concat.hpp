#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace korvel::pattern_engine {

/// The pieces joined into one string. (GCC 12 warns falsely about `"literal" + string` chains.)
[[nodiscard]] inline std::string concat(std::initializer_list<std::string_view> pieces) {
    std::string joined;
    for (const std::string_view piece : pieces) {
        joined += piece;
    }
    return joined;
}

}  // namespace korvel::pattern_engine
