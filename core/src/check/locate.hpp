#pragma once

#include <optional>
#include <span>
#include <string>

#include "korvel/yaml_error.hpp"
#include "yaml/node_tree.hpp"

namespace korvel::check {

/// Where the key at the end of `where` (keys from the root) is written; the last of equal keys,
/// as that is the one the reader keeps. When the path breaks off, the place of the last key
/// found; nothing for an empty path.
[[nodiscard]] std::optional<Mark> locate(const yaml::NodeTree& tree,
                                         std::span<const std::string> where);

}  // namespace korvel::check
