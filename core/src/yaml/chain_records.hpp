#pragma once

#include "korvel/chain.hpp"
#include "yaml/node_tree.hpp"
#include "yaml/read.hpp"

namespace korvel::yaml {

/// Reads the document root into a `ChainHelper` with every record below it, applying the
/// defaults of absent keys. Fails with the first shape error met in file order.
[[nodiscard]] Read<ChainHelper> read_chain_helper(const NodeTree& tree);

}  // namespace korvel::yaml
