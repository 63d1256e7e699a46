#include "yaml/tree_builder.hpp"

#include <algorithm>

namespace korvel::yaml {
namespace {

std::unexpected<YamlError> document_error(std::string message, Mark mark) {
    return std::unexpected(YamlError{"", std::move(message), mark});
}

}  // namespace

TreeBuilder::Step TreeBuilder::scalar(std::string_view text, bool plain, std::string_view tag,
                                      std::string_view anchor, Mark mark) {
    Node node{NodeKind::Scalar, plain, 0, mark, tree_.text_.size(), text.size()};
    tree_.text_.append(text);
    attach(add_node(node, tag, anchor, Extent{1, text.size(), 0, true}));
    return {};
}

TreeBuilder::Step TreeBuilder::start(NodeKind kind, std::string_view tag, std::string_view anchor,
                                     Mark mark) {
    if (open_.size() + 1 > kMaxNesting) {
        return document_error("recursion limit exceeded", mark);
    }
    const NodeId id =
        add_node(Node{kind, false, 0, mark, 0, 0}, tag, anchor, Extent{1, 0, 1, false});
    open_.push_back(OpenCollection{id, pending_children_.size()});
    return {};
}

void TreeBuilder::end() {
    const OpenCollection open = open_.back();
    open_.pop_back();
    Node& node = tree_.nodes_[open.id];
    node.begin = tree_.children_.size();
    node.size = pending_children_.size() - open.first_child;
    Extent& extent = extents_[open.id];
    for (std::size_t i = open.first_child; i < pending_children_.size(); ++i) {
        const Extent& child = extents_[pending_children_[i]];
        extent.nodes += child.nodes;
        extent.text_bytes += child.text_bytes;
        extent.height = std::max(extent.height, child.height + 1);
    }
    extent.complete = true;
    tree_.children_.insert(
        tree_.children_.end(),
        pending_children_.begin() + static_cast<std::ptrdiff_t>(open.first_child),
        pending_children_.end());
    pending_children_.resize(open.first_child);
    attach(open.id);
}

TreeBuilder::Step TreeBuilder::alias(std::string_view anchor, Mark mark) {
    const auto found = anchors_.find(std::string(anchor));
    if (found == anchors_.end()) {
        return document_error("unknown anchor", mark);
    }
    const Extent& extent = extents_[found->second];
    // An alias inside the node it names would expand without end.
    if (!extent.complete || open_.size() + extent.height > kMaxNesting) {
        return document_error("recursion limit exceeded", mark);
    }
    expanded_nodes_ += extent.nodes;
    expanded_text_bytes_ += extent.text_bytes;
    if (expanded_nodes_ > kMaxExpandedNodes) {
        return document_error("document too large: aliases expand to more than " +
                                  std::to_string(kMaxExpandedNodes) + " nodes",
                              mark);
    }
    if (expanded_text_bytes_ > kMaxExpandedTextBytes) {
        return document_error("document too large: aliases expand to more than " +
                                  std::to_string(kMaxExpandedTextBytes) + " bytes of text",
                              mark);
    }
    attach(found->second);
    return {};
}

NodeTree TreeBuilder::finish() && { return std::move(tree_); }

NodeId TreeBuilder::add_node(const Node& node, std::string_view tag, std::string_view anchor,
                             const Extent& extent) {
    const auto id = static_cast<NodeId>(tree_.nodes_.size());
    tree_.nodes_.push_back(node);
    extents_.push_back(extent);
    expanded_nodes_ += 1;
    expanded_text_bytes_ += extent.text_bytes;
    if (!tag.empty()) {
        tree_.tags_.emplace_back(tag);
        tree_.nodes_.back().tag = static_cast<std::uint32_t>(tree_.tags_.size());
    }
    if (!anchor.empty()) {
        anchors_.insert_or_assign(std::string(anchor), id);
    }
    return id;
}

void TreeBuilder::attach(NodeId id) {
    if (open_.empty()) {
        tree_.root_ = id;
    } else {
        pending_children_.push_back(id);
    }
}

}  // namespace korvel::yaml
