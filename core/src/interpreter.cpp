/*
 * Builds the built-in interpreter table: each name maps to a program, the arguments given before
 * the script, and the script file extension; both PowerShell names share one flag list.
 */
#include "korvel/interpreter.hpp"

namespace korvel {

std::vector<NamedInterpreter> default_interpreters() {
    const std::vector<std::string> powershell_args = {
        "-NoLogo", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-File"};
    return {
        {"bash", {"bash", {}, ".sh"}},
        {"batch", {"cmd", {"/c"}, ".bat"}},
        {"powershell", {"powershell", powershell_args, ".ps1"}},
        {"pwsh", {"pwsh", powershell_args, ".ps1"}},
        {"python", {"python3", {}, ".py"}},
        {"python3", {"python3", {}, ".py"}},
    };
}

}  // namespace korvel
