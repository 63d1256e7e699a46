/*
 * Chooses the colour sequences for one output stream: a set, non-empty NO_COLOR turns colour off
 * whatever `when` says; otherwise colour comes with always, or with auto on a capable terminal.
 */
#include "cli/palette.hpp"

#include <cstdlib>

#include "cli/terminal_stream.hpp"

namespace korvel::cli {

Palette Palette::for_stream(When when, int fd) {
    const char* no_color = std::getenv("NO_COLOR");
    const bool wanted = (no_color == nullptr || *no_color == '\0') &&
                        (when == When::Always || (when == When::Auto && is_capable_terminal(fd)));
    if (!wanted) {
        return {};
    }
    // The sequences are given in the order the struct declares its fields: green, red, bold,
    // reset.
    return {"\x1b[92m", "\x1b[31m", "\x1b[1m", "\x1b[0m"};
}

}  // namespace korvel::cli
