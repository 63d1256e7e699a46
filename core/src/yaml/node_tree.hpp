#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvel/yaml_error.hpp"

namespace korvel::yaml {

/// Index of a node in its `NodeTree`.
using NodeId = std::uint32_t;

enum class NodeKind : std::uint8_t { Scalar, Sequence, Mapping };

/// One node of a parsed document. Scalars refer to a range of the tree's text, collections to a
/// range of its child list; a mapping's children alternate key, value.
struct Node {
    NodeKind kind = NodeKind::Scalar;
    /// For scalars: written without quotes and not as a literal or folded block.
    bool plain = false;
    /// 0 when the node has no tag, else the tag's index in the tree's tag list plus one.
    std::uint32_t tag = 0;
    Mark mark;
    std::size_t begin = 0;
    std::size_t size = 0;
};

/// A parsed YAML document. Aliases are not copied: an alias is one more reference to the node
/// it names, so a node may be the child of several collections.
class NodeTree {
  public:
    [[nodiscard]] NodeId root() const { return root_; }
    [[nodiscard]] const Node& node(NodeId id) const { return nodes_[id]; }
    [[nodiscard]] NodeKind kind(NodeId id) const { return nodes_[id].kind; }
    [[nodiscard]] const Mark& mark(NodeId id) const { return nodes_[id].mark; }

    /// The characters of a scalar as written, after YAML's escapes and folding.
    [[nodiscard]] std::string_view text(NodeId id) const {
        const Node& n = nodes_[id];
        return std::string_view(text_).substr(n.begin, n.size);
    }

    /// The tag as libyaml resolved it ("!name", "tag:yaml.org,2002:int", ...), or empty.
    [[nodiscard]] std::string_view tag(NodeId id) const {
        const std::uint32_t tag = nodes_[id].tag;
        return tag == 0 ? std::string_view() : std::string_view(tags_[tag - 1]);
    }

    /// Elements of a sequence; keys and values, alternating, of a mapping.
    [[nodiscard]] std::span<const NodeId> children(NodeId id) const {
        const Node& n = nodes_[id];
        return std::span<const NodeId>(children_).subspan(n.begin, n.size);
    }

    /// A plain scalar with no characters: a key with nothing after it.
    [[nodiscard]] bool is_empty_plain(NodeId id) const {
        const Node& n = nodes_[id];
        return n.kind == NodeKind::Scalar && n.plain && n.size == 0;
    }

  private:
    friend class TreeBuilder;

    std::vector<Node> nodes_;
    std::vector<NodeId> children_;
    std::vector<std::string> tags_;
    std::string text_;
    NodeId root_ = 0;
};

}  // namespace korvel::yaml
