/*
 * Collects parser events into a flat NodeTree. Nodes and scalar text are appended as events
 * arrive. The children of each open collection wait in pending_children_ until end() copies them
 * into one contiguous run of the tree's child list. Anchors map a name to a node id plus the
 * extent that node has once expanded. An alias therefore costs a single child id, yet its whole
 * extent is added to the running totals checked against the limits. Calls follow document order:
 * start and end come in matching pairs, and finish follows the close of the root.
 */
#include "yaml/tree_builder.hpp"

#include <algorithm>

namespace korvel::yaml {
namespace {

std::unexpected<YamlError> document_error(std::string message, Mark mark) {
    return std::unexpected(YamlError{"", std::move(message), mark});
}

}  // namespace

TreeBuilder::TreeBuilder(std::size_t text_size) {
    // Every node takes a few bytes of text at least; reserving up front saves the copies of
    // repeated growth on large files. Unused capacity is never touched.
    tree_.nodes_.reserve(text_size / 4 + 1);
    tree_.children_.reserve(text_size / 4 + 1);
    tree_.text_.reserve(text_size);
}

TreeBuilder::Step TreeBuilder::scalar(std::string_view text, bool plain, std::string_view tag,
                                      std::string_view anchor, Mark mark) {
    // The scalar's text starts at the current end of the tree's text buffer, so its offset is
    // taken before the append below.
    const NodeId id =
        add_node(Node{NodeKind::Scalar, plain, 0, mark, tree_.text_.size(), text.size()}, tag);
    tree_.text_.append(text);
    expanded_.nodes += 1;
    expanded_.text_bytes += text.size();
    if (!anchor.empty()) {
        // A scalar counts as one node of its own text length with height 0; it is complete at
        // once, so aliases to it are always accepted.
        name_node(anchor, id, true, Extent{1, text.size(), 0});
    }
    attach(id, 0);
    return {};
}

TreeBuilder::Step TreeBuilder::start(NodeKind kind, std::string_view tag, std::string_view anchor,
                                     Mark mark) {
    if (open_.size() + 1 > kMaxNesting) {
        return document_error("recursion limit exceeded", mark);
    }
    const NodeId id = add_node(Node{kind, false, 0, mark, 0, 0}, tag);
    // A collection's anchor is registered incomplete here, so an alias met before end() is
    // rejected as lying inside the node it names.
    Anchored* anchored = anchor.empty() ? nullptr : name_node(anchor, id, false, Extent{});
    open_.push_back(OpenCollection{id, pending_children_.size(), expanded_.nodes,
                                   expanded_.text_bytes, 1, anchored});
    expanded_.nodes += 1;
    return {};
}

void TreeBuilder::end() {
    const OpenCollection open = open_.back();
    open_.pop_back();
    Node& node = tree_.nodes_[open.id];
    // The children of this collection are exactly the ids pushed since it opened. Example:
    // first_child 3 with 5 pending gives size 2, copies ids 3 and 4, and cuts pending back to 3
    // for the parent.
    node.begin = tree_.children_.size();
    node.size = pending_children_.size() - open.first_child;
    tree_.children_.insert(
        tree_.children_.end(),
        pending_children_.begin() + static_cast<std::ptrdiff_t>(open.first_child),
        pending_children_.end());
    pending_children_.resize(open.first_child);
    // A later anchor of the same name may have taken the entry over meanwhile.
    if (open.anchored != nullptr && open.anchored->id == open.id) {
        open.anchored->extent = Extent{expanded_.nodes - open.nodes_before,
                                       expanded_.text_bytes - open.text_bytes_before, open.height};
        open.anchored->complete = true;
    }
    attach(open.id, open.height);
}

TreeBuilder::Step TreeBuilder::alias(std::string_view anchor, Mark mark) {
    const auto found = anchors_.find(std::string(anchor));
    if (found == anchors_.end()) {
        return document_error("unknown anchor", mark);
    }
    const Anchored& named = found->second;
    // An alias inside the node it names would expand without end.
    if (!named.complete || open_.size() + named.extent.height > kMaxNesting) {
        return document_error("recursion limit exceeded", mark);
    }
    expanded_.nodes += named.extent.nodes;
    expanded_.text_bytes += named.extent.text_bytes;
    if (expanded_.nodes > kMaxExpandedNodes) {
        return document_error("document too large: aliases expand to more than " +
                                  std::to_string(kMaxExpandedNodes) + " nodes",
                              mark);
    }
    if (expanded_.text_bytes > kMaxExpandedTextBytes) {
        return document_error("document too large: aliases expand to more than " +
                                  std::to_string(kMaxExpandedTextBytes) + " bytes of text",
                              mark);
    }
    // The alias adds the named node id once more as a child; no nodes are copied into the tree.
    attach(named.id, named.extent.height);
    return {};
}

NodeTree TreeBuilder::finish() && { return std::move(tree_); }

NodeId TreeBuilder::add_node(const Node& node, std::string_view tag) {
    const auto id = static_cast<NodeId>(tree_.nodes_.size());
    tree_.nodes_.push_back(node);
    if (!tag.empty()) {
        tree_.tags_.emplace_back(tag);
        // The stored index is the tag count after the push, so the first tag is 1 and the 0 a node
        // was built with still means no tag.
        tree_.nodes_.back().tag = static_cast<std::uint32_t>(tree_.tags_.size());
    }
    return id;
}

TreeBuilder::Anchored* TreeBuilder::name_node(std::string_view anchor, NodeId id, bool complete,
                                              const Extent& extent) {
    auto [entry, inserted] =
        anchors_.insert_or_assign(std::string(anchor), Anchored{id, extent, complete});
    return &entry->second;
}

void TreeBuilder::attach(NodeId id, std::size_t height) {
    if (open_.empty()) {
        tree_.root_ = id;
        return;
    }
    pending_children_.push_back(id);
    OpenCollection& parent = open_.back();
    // A parent is one level taller than its tallest child; an alias contributes the height of the
    // node it names.
    parent.height = std::max(parent.height, height + 1);
}

}  // namespace korvel::yaml
