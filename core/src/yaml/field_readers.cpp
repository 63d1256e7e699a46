/*
 * Reads single fields of a record from a NodeTree: text, optional text, an unsigned integer, a
 * data type keyword and a list of texts. Each reader returns either the value or a YamlError built
 * by invalid_type or fail for the node and Path it was given. The list reader gives each element
 * an indexed Path, so an error names the element's position.
 */
#include "yaml/field_readers.hpp"

namespace korvel::yaml {

// The scalar's characters are taken whatever its style or tag, so 5, true and "x" all read as
// their text.
Read<std::string> read_text(const NodeTree& tree, NodeId id, const Path& path) {
    if (tree.kind(id) != NodeKind::Scalar) {
        return invalid_type(tree, id, path, "a string");
    }
    return std::string(tree.text(id));
}

Read<std::optional<std::string>> read_optional_text(const NodeTree& tree, NodeId id,
                                                    const Path& path) {
    // Only a plain scalar can be null, so a quoted "null" or '' stays text. The tag must be absent
    // or the core null tag: "!!null ~" gives nothing, while "!!str null" falls through and reads
    // as the text null.
    if (tree.kind(id) == NodeKind::Scalar && tree.node(id).plain) {
        const std::string_view tag = tree.tag(id);
        const std::string_view text = tree.text(id);
        const bool null_tag = tag.empty() || tag == "tag:yaml.org,2002:null";
        if (null_tag && (text.empty() || is_null_word(text))) {
            return std::nullopt;
        }
    }
    return read_text(tree, id, path);
}

Read<std::uint64_t> read_seconds(const NodeTree& tree, NodeId id, const Path& path) {
    constexpr std::string_view kExpected = "u64";
    if (tree.kind(id) != NodeKind::Scalar) {
        return invalid_type(tree, id, path, kExpected);
    }
    // Errors from typing the scalar pass on unchanged. Any typed result other than an unsigned
    // 64-bit integer, such as a negative integer, a float or a string, fails as invalid type
    // against "u64".
    auto typed = typed_scalar(tree, id, path);
    if (!typed) {
        return std::unexpected(std::move(typed.error()));
    }
    if (const auto* seconds = std::get_if<std::uint64_t>(&*typed)) {
        return *seconds;
    }
    return invalid_type(tree, id, path, kExpected);
}

Read<DataType> read_data_type(const NodeTree& tree, NodeId id, const Path& path) {
    if (tree.kind(id) != NodeKind::Scalar) {
        return fail(
            tree, id, path,
            "invalid type: " + describe_node(tree, id) + ", expected a YAML tag starting with '!'");
    }
    const std::string_view keyword = tree.text(id);
    // The keyword is matched by its text alone; its tag and quoting are not consulted.
    if (const auto type = data_type_from_keyword(keyword)) {
        return *type;
    }
    return fail(tree, id, path,
                "unknown variant `" + std::string(keyword) +
                    "`, expected one of `string`, `int`, `float`, `bool`, `datetime`");
}

Read<std::vector<std::string>> read_text_list(const NodeTree& tree, NodeId id, const Path& path) {
    // An empty plain scalar, as in a key with nothing after it, reads as an empty list rather than
    // an error.
    if (tree.kind(id) != NodeKind::Sequence && !tree.is_empty_plain(id)) {
        return invalid_type(tree, id, path, "a sequence");
    }
    std::vector<std::string> list;
    if (tree.kind(id) == NodeKind::Sequence) {
        const auto elements = tree.children(id);
        list.reserve(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            auto text = read_text(tree, elements[i], path.index(i));
            if (!text) {
                return std::unexpected(std::move(text.error()));
            }
            list.push_back(std::move(*text));
        }
    }
    return list;
}

}  // namespace korvel::yaml
