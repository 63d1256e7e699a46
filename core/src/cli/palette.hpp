#pragma once

#include <string_view>

#include "cli/command_line.hpp"

namespace korvel::cli {

/// The colour sequences written on one stream; all empty when colour is off.
struct Palette {
    std::string_view green;
    std::string_view red;
    std::string_view bold;
    std::string_view reset;

    /// The palette for the stream on descriptor `fd`: none when NO_COLOR is set and not empty,
    /// or `when` is never; with auto, colour only when `fd` is a terminal whose TERM is not
    /// "dumb".
    [[nodiscard]] static Palette for_stream(When when, int fd);
};

}  // namespace korvel::cli
