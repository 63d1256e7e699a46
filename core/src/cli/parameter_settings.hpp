#pragma once

#include <expected>
#include <span>
#include <string>

#include "cli/command_line.hpp"
#include "korvel/ordered_map.hpp"
#include "korvel/parameter.hpp"

namespace korvel::cli {

/// Gives each parameter named by a `--set` the setting's value, read as the parameter's declared
/// type reads a plain YAML scalar (text as written for string and datetime). Fails, changing
/// nothing, with a message naming the first setting whose name is not declared or whose value
/// the type refuses, and listing the declared parameters.
[[nodiscard]] std::expected<void, std::string> apply_settings(
    std::span<const ParameterSetting> settings, OrderedMap<Parameter>& parameters);

}  // namespace korvel::cli
