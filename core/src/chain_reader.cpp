/*
 * Reads a chain document in two passes: the text into a node tree, failing with its `YamlError`,
 * then that tree into a `ChainHelper`.
 */
#include "korvel/chain_reader.hpp"

#include "yaml/chain_records.hpp"
#include "yaml/event_reader.hpp"

namespace korvel {

std::expected<ChainHelper, YamlError> read_chain_document(std::string_view text) {
    auto tree = yaml::read_node_tree(text);
    if (!tree) {
        return std::unexpected(std::move(tree.error()));
    }
    return yaml::read_chain_helper(*tree);
}

}  // namespace korvel
