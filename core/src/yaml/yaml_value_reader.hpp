#pragma once

#include "korvel/yaml_value.hpp"
#include "yaml/shape_error.hpp"

namespace korvel::yaml {

/// Reads any node into a `YamlValue`, copying aliased nodes where they are used; a custom tag
/// makes a `YamlTagged` around the node. Fails on a scalar that does not fit its core tag, on an
/// integer beyond the 64-bit ranges and on a key repeated in one mapping ("duplicate entry ...",
/// at the mapping).
[[nodiscard]] Read<YamlValue> read_yaml_value(const NodeTree& tree, NodeId id, const Path& path);

/// The error about an integer beyond the 64-bit ranges met where `expected` is wanted.
[[nodiscard]] std::unexpected<YamlError> out_of_range(const NodeTree& tree, NodeId id,
                                                      const Path& path,
                                                      const OutOfRangeInteger& integer,
                                                      std::string_view expected);

}  // namespace korvel::yaml
