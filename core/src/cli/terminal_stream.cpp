/*
 * Small queries on a descriptor: whether it is a terminal, whether it reads whole lines, and
 * whether TERM allows escape sequences.
 */
#include "cli/terminal_stream.hpp"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace korvel::cli {

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

bool is_in_line_mode(int fd) {
    termios mode{};
    // A failed tcgetattr, as on a pipe or file, counts as line mode.
    return ::tcgetattr(fd, &mode) != 0 || (mode.c_lflag & ICANON) != 0;
}

bool is_capable_terminal(int fd) {
    const char* term = std::getenv("TERM");
    return is_terminal(fd) && term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

}  // namespace korvel::cli
