#pragma once

#include <expected>
#include <string_view>

#include "korvel/yaml_error.hpp"
#include "yaml/node_tree.hpp"

namespace korvel::yaml {

/// Parses `text`, which must hold exactly one YAML document, into a node tree. Fails with
/// libyaml's syntax error, composed into one message, or with an error about the document as a
/// whole: no document, a second document, nesting too deep, an unknown anchor, or aliases that
/// expand past the size limits.
[[nodiscard]] std::expected<NodeTree, YamlError> read_node_tree(std::string_view text);

}  // namespace korvel::yaml
