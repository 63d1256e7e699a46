/*
 * Builds the interpreter table a chain runs with: the built-in entries first, then those the chain
 * file declares, which replace a built-in of the same name. Steps are matched to it by their
 * `type`, and a name missing from it fails with `Validation` naming the step.
 */
#include <utility>

#include "korvel/chain.hpp"

namespace korvel {

std::vector<NamedInterpreter> default_interpreters() {
    // Both PowerShell entries share this argument list, which ends with "-File".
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

Chain Chain::from(ChainHelper helper) {
    OrderedMap<Interpreter> interpreters;
    for (auto& [name, interpreter] : default_interpreters()) {
        interpreters.insert_or_replace(std::move(name), std::move(interpreter));
    }
    // Declared entries go in after the built-ins, so a chain that declares "bash" replaces the
    // built-in "bash" rather than being replaced by it.
    for (const auto& [name, interpreter] : helper.interpreters) {
        interpreters.insert_or_replace(name, interpreter);
    }
    // The chain is built from the helper first, then its interpreter table is overwritten with the
    // merged one.
    Chain chain{std::move(helper)};
    chain.interpreters = std::move(interpreters);
    return chain;
}

std::expected<std::reference_wrapper<const Interpreter>, KorvelError> Chain::lookup_interpreter(
    const Step& step, const std::string& step_key) const {
    const Interpreter* interpreter = interpreters.find(step.type);
    // `type` must equal a table name exactly.
    if (interpreter == nullptr) {
        return std::unexpected(KorvelError::Validation{"Unknown interpreter '" + step.type +
                                                       "' in step '" + step_key + "'"});
    }
    return std::cref(*interpreter);
}

}  // namespace korvel
