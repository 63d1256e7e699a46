#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "korvel/yaml_error.hpp"
#include "yaml/node_path.hpp"
#include "yaml/read.hpp"
#include "yaml/node_tree.hpp"
#include "yaml/scalar_typing.hpp"

namespace korvel::yaml {

/// The error `message` about the node `id` found at `path`, placed at the node's position.
[[nodiscard]] std::unexpected<YamlError> fail(const NodeTree& tree, NodeId id, const Path& path,
                                              std::string message);

/// "invalid type: {found}, expected {expected}" about the node `id`.
[[nodiscard]] std::unexpected<YamlError> invalid_type(const NodeTree& tree, NodeId id,
                                                      const Path& path, std::string_view expected);

/// What the node `id` is, as error messages name it: "map", "sequence", or its scalar value
/// ("unit value", "integer `5`", "string \"abc\"", ...).
[[nodiscard]] std::string describe_node(const NodeTree& tree, NodeId id);

/// The typed value of the scalar `id` (custom tags ignored). Fails when the scalar does not fit
/// the core tag written on it: "invalid value: string \"abc\", expected an integer".
[[nodiscard]] Read<ScalarValue> typed_scalar(const NodeTree& tree, NodeId id, const Path& path);

}  // namespace korvel::yaml
