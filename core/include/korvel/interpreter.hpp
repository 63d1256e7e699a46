#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvel {

/// How to run a script: `command`, then `args`, then the path of the script file, which ends
/// in `extension` (dot included).
struct Interpreter {
    std::string command;
    std::vector<std::string> args;
    std::string extension;

    friend bool operator==(const Interpreter&, const Interpreter&) = default;
};

/// An interpreter with the name that steps give in their `type`.
using NamedInterpreter = std::pair<std::string, Interpreter>;

/// The built-in interpreters, freshly built, in this order: bash, batch, powershell, pwsh,
/// python, python3.
[[nodiscard]] std::vector<NamedInterpreter> default_interpreters();

}  // namespace korvel
