/*
 * Finds where a path of keys from the root is written in a node tree. `last_key` scans one
 * mapping, whose children alternate key and value, and `locate` steps from each key it finds to
 * the value just after it, keeping that key's mark.
 */
#include "check/locate.hpp"

namespace korvel::check {
namespace {

/// The index among `id`'s children of the last key spelt `name`, or nothing.
std::optional<std::size_t> last_key(const yaml::NodeTree& tree, yaml::NodeId id,
                                    const std::string& name) {
    if (tree.kind(id) != yaml::NodeKind::Mapping) {
        return std::nullopt;
    }
    const auto children = tree.children(id);
    std::optional<std::size_t> found;
    // Stepping by two visits keys only, and non-scalar keys are passed over. A later equal key
    // overwrites `found`, so the last one wins.
    for (std::size_t i = 0; i < children.size(); i += 2) {
        if (tree.kind(children[i]) == yaml::NodeKind::Scalar && tree.text(children[i]) == name) {
            found = i;
        }
    }
    return found;
}

}  // namespace

std::optional<Mark> locate(const yaml::NodeTree& tree, std::span<const std::string> where) {
    std::optional<Mark> mark;
    yaml::NodeId node = tree.root();
    for (const std::string& key : where) {
        const auto index = last_key(tree, node, key);
        if (!index) {
            break;
        }
        const auto children = tree.children(node);
        mark = tree.mark(children[*index]);
        node = children[*index + 1];
    }
    return mark;
}

}  // namespace korvel::check
