#pragma once

#include <yaml.h>

#include <string>

namespace korvel::yaml {

/// The message of the error that stopped `parser`: the problem with its position, then the
/// context libyaml was in with its position where that adds anything.
[[nodiscard]] std::string syntax_error_text(const yaml_parser_t& parser);

}  // namespace korvel::yaml
