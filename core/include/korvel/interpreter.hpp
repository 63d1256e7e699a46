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
};

}  // namespace korvel
