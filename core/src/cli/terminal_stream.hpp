#pragma once

namespace korvel::cli {

/// Whether descriptor `fd` is a terminal that understands cursor and colour sequences: a
/// terminal, with TERM set and not "dumb".
[[nodiscard]] bool is_capable_terminal(int fd);

/// Whether the terminal on descriptor `fd` reads whole lines, as it does unless a full-screen
/// program (an editor, a pager) has taken it over; true when `fd` is no terminal.
[[nodiscard]] bool is_in_line_mode(int fd);

/// Whether descriptor `fd` is a terminal of any kind.
[[nodiscard]] bool is_terminal(int fd);

}  // namespace korvel::cli
