#pragma once

#include <string_view>

#include "cli/command_line.hpp"

// What korvel learns of a stream it writes to, and the colours it writes there.
namespace korvel::cli {

/// Whether descriptor `fd` is a terminal that understands cursor and colour sequences: a
/// terminal, with TERM set and not "dumb".
[[nodiscard]] bool is_capable_terminal(int fd);

/// Whether the terminal on descriptor `fd` reads whole lines, as it does unless a full-screen
/// program (an editor, a pager) has taken it over; true when `fd` is no terminal.
[[nodiscard]] bool is_in_line_mode(int fd);

/// Whether descriptor `fd` is a terminal of any kind.
[[nodiscard]] bool is_terminal(int fd);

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
