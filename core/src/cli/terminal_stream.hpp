#pragma once

namespace korvel::cli {

/// Whether descriptor `fd` is a terminal that understands cursor and colour sequences: a
/// terminal, with TERM set and not "dumb".
[[nodiscard]] bool is_capable_terminal(int fd);

/// Whether descriptor `fd` is a terminal of any kind.
[[nodiscard]] bool is_terminal(int fd);

}  // namespace korvel::cli
