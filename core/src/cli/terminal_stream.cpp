#include "cli/terminal_stream.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace korvel::cli {

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

bool is_capable_terminal(int fd) {
    const char* term = std::getenv("TERM");
    return is_terminal(fd) && term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

}  // namespace korvel::cli
