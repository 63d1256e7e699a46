#pragma once

#include <expected>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "korvel/errors.hpp"

namespace korvel::cli {

/// The program: answers help and version requests, prints the chain schema for `--schema`,
/// otherwise runs (or with `--check` checks) the chain file named by the first argument that is
/// not an option (`args[0]` is the program's own name; see `parse_command_line`).
/// Writes only to `out` and `err`, and looks at the environment only for `NO_COLOR` and `TERM`
/// and at descriptors 1 and 2 only to learn whether they are terminals. Returns the exit
/// status: 0; 1 after an error report or a `--check` that found errors; 2 after a "nok"
/// document with `--exit-code`; or 128 + N when signal N (SIGINT, SIGTERM, SIGHUP) stopped a
/// chain run, which then prints nothing more. A chain run installs the handlers of `interrupt` for the rest of the process.
/// What should have reached `out` is flushed before returning; when that fails the report reads
/// "Failed to write to standard output: " and the system error. An `out` that is bad from the
/// start stands for a closed standard output: that is reported (as EBADF) before anything runs.
/// Running out of memory ends the run with the report "Out of memory" and status 1.
int main(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

/// Loads the chain file at `path` and carries out the run sequence, printing the result
/// document on `out`.
[[nodiscard]] std::expected<void, KorvelError> run(std::string path, std::ostream& out);

/// Writes the version banner.
void print_version(std::ostream& out);

}  // namespace korvel::cli
