/*
 * Builds the error values that node readers return. Each error carries the node's path text, a
 * message and the node's position in the tree. A scalar is described by typing it from its text,
 * plain flag and tag, the same way readers type it, so messages name the value the reader actually
 * saw.
 */
#include "yaml/shape_error.hpp"

#include "text.hpp"
#include "yaml/scalar_text.hpp"

namespace korvel::yaml {

std::unexpected<YamlError> fail(const NodeTree& tree, NodeId id, const Path& path,
                                std::string message) {
    return std::unexpected(YamlError{path.text(), std::move(message), tree.mark(id)});
}

std::unexpected<YamlError> invalid_type(const NodeTree& tree, NodeId id, const Path& path,
                                        std::string_view expected) {
    return fail(tree, id, path,
                "invalid type: " + describe_node(tree, id) + ", expected " + std::string(expected));
}

std::string describe_node(const NodeTree& tree, NodeId id) {
    switch (tree.kind(id)) {
        case NodeKind::Mapping:
            return "map";
        case NodeKind::Sequence:
            return "sequence";
        case NodeKind::Scalar:
            break;
    }
    // If the scalar does not fit its core tag, it is described as the string it was written as, so
    // describing a node can never fail itself.
    const auto typed = type_scalar(tree.text(id), tree.node(id).plain, tree.tag(id));
    return describe(typed ? *typed : ScalarValue(tree.text(id)));
}

Read<ScalarValue> typed_scalar(const NodeTree& tree, NodeId id, const Path& path) {
    auto typed = type_scalar(tree.text(id), tree.node(id).plain, tree.tag(id));
    // A tag mismatch is reported as an invalid value rather than an invalid type, quoting the raw
    // text together with what the tag asked for.
    if (!typed) {
        return fail(tree, id, path,
                    "invalid value: string " + quoted(tree.text(id), QuotedMarks::AsThemselves) +
                        ", expected " + std::string(typed.error().expected));
    }
    return std::move(*typed);
}

}  // namespace korvel::yaml
