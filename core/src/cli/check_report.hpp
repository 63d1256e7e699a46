#pragma once

#include <ostream>
#include <span>
#include <string>

#include "cli/command_line.hpp"

namespace korvel::cli {

/// Checks the chain file `path`, with `settings` applied, and runs nothing. Writes every problem
/// found on `err`, one a line as "FILE:LINE:COLUMN: error: MESSAGE" (or "warning:", the
/// position left out where none is known), in file order, then a summary line. Returns 0 when
/// no error was found (warnings allowed), 1 otherwise.
[[nodiscard]] int check_chain_file(const std::string& path,
                                   std::span<const ParameterSetting> settings, std::ostream& err);

}  // namespace korvel::cli
