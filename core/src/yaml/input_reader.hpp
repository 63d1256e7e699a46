#pragma once

#include "korvel/input.hpp"
#include "korvel/ordered_map.hpp"
#include "yaml/shape_error.hpp"

namespace korvel::yaml {

/// Reads a step's `inputs` mapping. Each input is read as a `Ref` if it can be, else as an
/// `Inline`; one that fits neither fails with "data did not match any variant of untagged enum
/// Input" at the `inputs` mapping. Custom tags and integers beyond the 64-bit ranges anywhere
/// inside an input fail before either form is tried.
[[nodiscard]] Read<OrderedMap<Input>> read_inputs(const NodeTree& tree, NodeId id,
                                                  const Path& path);

}  // namespace korvel::yaml
