#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "korvel/yaml_error.hpp"
#include "yaml/node_tree.hpp"

namespace korvel::yaml {

/// Deepest nesting of mappings and sequences a document may have, aliases expanded.
inline constexpr std::size_t kMaxNesting = 128;
/// Most nodes a document may hold once every alias is expanded. Aliases cost nothing to parse
/// but each use stands for a whole copy of its subtree in the records read from it, so a few
/// hundred bytes of nested aliases could otherwise ask for billions of nodes.
inline constexpr std::uint64_t kMaxExpandedNodes = 2'000'000;
/// Most bytes of scalar text a document may hold once every alias is expanded.
inline constexpr std::uint64_t kMaxExpandedTextBytes = 128 * 1024 * 1024;

/// Builds a `NodeTree` from parser events in document order, resolving aliases to the nodes
/// their anchors name and enforcing the nesting and expansion limits.
class TreeBuilder {
  public:
    using Step = std::expected<void, YamlError>;

    /// Prepares for a document of `text_size` bytes.
    explicit TreeBuilder(std::size_t text_size);

    /// Adds a scalar; `anchor` may be empty.
    [[nodiscard]] Step scalar(std::string_view text, bool plain, std::string_view tag,
                              std::string_view anchor, Mark mark);
    /// Opens a sequence or mapping. Fails when it would nest too deep.
    [[nodiscard]] Step start(NodeKind kind, std::string_view tag, std::string_view anchor,
                             Mark mark);
    /// Closes the innermost open collection.
    void end();
    /// Adds another reference to the node named by `anchor`. Fails when no anchor of that name
    /// came before, when the alias lies inside the node it names, or when a limit is passed.
    [[nodiscard]] Step alias(std::string_view anchor, Mark mark);

    /// The tree; valid once the root node is complete.
    [[nodiscard]] NodeTree finish() &&;

  private:
    /// What a node stands for once every alias inside it is expanded.
    struct Extent {
        std::uint64_t nodes = 0;
        std::uint64_t text_bytes = 0;
        std::size_t height = 0;
    };
    struct Anchored {
        NodeId id;
        Extent extent;
        bool complete;
    };
    struct OpenCollection {
        NodeId id;
        std::size_t first_child;
        /// The expansion totals when the collection opened: what they grew by when it closes
        /// is what the collection stands for.
        std::uint64_t nodes_before;
        std::uint64_t text_bytes_before;
        std::size_t height;
        Anchored* anchored;
    };

    NodeId add_node(const Node& node, std::string_view tag);
    Anchored* name_node(std::string_view anchor, NodeId id, bool complete, const Extent& extent);
    void attach(NodeId id, std::size_t height);

    NodeTree tree_;
    std::vector<OpenCollection> open_;
    std::vector<NodeId> pending_children_;
    std::unordered_map<std::string, Anchored> anchors_;
    Extent expanded_;
};

}  // namespace korvel::yaml
