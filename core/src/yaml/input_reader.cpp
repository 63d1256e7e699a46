/*
 * Reads a step's inputs mapping, where each input is either a reference or an inline value.
 * read_inputs walks the map through read_keyed_map. For each value it first checks the whole
 * subtree with check_input_node, then tries read_ref only if a `ref` key is present, and falls
 * back to read_inline. The two form readers return an optional and drop their error. So a value
 * that fits neither form fails with a single message placed at the inputs mapping, not at the
 * input itself.
 */
#include "yaml/input_reader.hpp"

#include <array>
#include <optional>

#include "yaml/field_readers.hpp"
#include "yaml/yaml_value_reader.hpp"

namespace korvel::yaml {
namespace {

/// Checks every node of an input, in file order, for what neither form could hold: a custom
/// tag, a scalar that does not fit its core tag, an integer beyond the 64-bit ranges.
Read<void> check_input_node(const NodeTree& tree, NodeId id, const Path& path) {
    // The tag is checked before the kind, so a custom tag fails on a mapping or sequence just as
    // on a scalar.
    if (is_custom_tag(tree.tag(id))) {
        return fail(tree, id, path,
                    "untagged and internally tagged enums do not support enum input");
    }
    switch (tree.kind(id)) {
        case NodeKind::Scalar: {
            // Typing errors, such as text that does not fit its core tag, pass out unchanged. An
            // integer typed as OutOfRangeInteger fails with an out-of-range message at this node.
            auto typed = typed_scalar(tree, id, path);
            if (!typed) {
                return std::unexpected(std::move(typed.error()));
            }
            if (const auto* integer = std::get_if<OutOfRangeInteger>(&*typed)) {
                return out_of_range(tree, id, path, *integer, "any value");
            }
            return {};
        }
        case NodeKind::Sequence: {
            const auto elements = tree.children(id);
            for (std::size_t i = 0; i < elements.size(); ++i) {
                if (auto checked = check_input_node(tree, elements[i], path.index(i)); !checked) {
                    return checked;
                }
            }
            return {};
        }
        // Mappings leave the switch and are walked below as alternating key and value nodes.
        case NodeKind::Mapping:
            break;
    }
    const auto children = tree.children(id);
    for (std::size_t i = 0; i < children.size(); i += 2) {
        const NodeId key = children[i];
        // A key is checked at its mapping's own path, since a key has no path of its own.
        if (auto checked = check_input_node(tree, key, path); !checked) {
            return checked;
        }
        // Only a scalar key can name the value's path; a value under a sequence or mapping key
        // keeps the mapping's path.
        const bool named = tree.kind(key) == NodeKind::Scalar;
        const Path value_path = named ? path.key(tree.text(key)) : path;
        if (auto checked = check_input_node(tree, children[i + 1], value_path); !checked) {
            return checked;
        }
    }
    return {};
}

/// Whether the input mapping has a `ref` key at all; saves composing the error of a `Ref` that
/// cannot match for every inline input.
bool has_ref_key(const NodeTree& tree, NodeId id) {
    // entries yields nothing for a scalar or sequence, so such an input answers false and goes
    // straight to read_inline.
    const auto children = entries(tree, id);
    for (std::size_t i = 0; i < children.size(); i += 2) {
        if (tree.kind(children[i]) == NodeKind::Scalar && tree.text(children[i]) == "ref") {
            return true;
        }
    }
    return false;
}

// Reads the input as a record whose one required key is `ref`; read_record ignores any other key.
// Any failure gives nothing and its message is dropped, so the caller can go on to try the inline
// form.
std::optional<Input::Ref> read_ref(const NodeTree& tree, NodeId id, const Path& path) {
    static constexpr std::array<Field, 1> kFields{{{"ref", true}}};
    Input::Ref ref;
    auto read = read_record(tree, id, path, "struct Ref", kFields,
                            [&](std::size_t, NodeId value, const Path& at) -> Read<void> {
                                // Only a scalar that types as a string is a reference.
                                if (tree.kind(value) == NodeKind::Scalar) {
                                    // A typing error, or any typed result other than a string,
                                    // ends in the same invalid-type error below.
                                    auto typed = typed_scalar(tree, value, at);
                                    if (typed && std::holds_alternative<std::string_view>(*typed)) {
                                        ref.ref = std::get<std::string_view>(*typed);
                                        return {};
                                    }
                                }
                                return invalid_type(tree, value, at, "a string");
                            });
    return read ? std::optional(std::move(ref)) : std::nullopt;
}

std::optional<Input::Inline> read_inline(const NodeTree& tree, NodeId id, const Path& path) {
    // The lambda below tells the fields apart by index, so `type` must stay at index 0 and `value`
    // at index 1.
    static constexpr std::array<Field, 2> kFields{{{"type", false}, {"value", true}}};
    Input::Inline input;
    auto read = read_record(tree, id, path, "struct Inline", kFields,
                            [&](std::size_t field, NodeId value, const Path& at) -> Read<void> {
                                if (field == 0) {
                                    return store(read_data_type(tree, value, at), input.type);
                                }
                                return store(read_yaml_value(tree, value, at), input.value);
                            });
    return read ? std::optional(std::move(input)) : std::nullopt;
}

}  // namespace

Read<OrderedMap<Input>> read_inputs(const NodeTree& tree, NodeId id, const Path& path) {
    return read_keyed_map<Input>(
        tree, id, path, [&](NodeId value, const Path& input_path) -> Read<Input> {
            // The check runs before either form is tried, so a custom tag or out-of-range integer
            // reports its own message and path instead of the generic mismatch.
            if (auto checked = check_input_node(tree, value, input_path); !checked) {
                return std::unexpected(std::move(checked.error()));
            }
            // If read_ref fails, the input is still tried as an Inline. For example, {ref: [a],
            // value: 1} fails as a Ref because its ref is a sequence, and is then read as an
            // Inline in which `ref` is an unlisted key and ignored.
            if (auto ref =
                    has_ref_key(tree, value) ? read_ref(tree, value, input_path) : std::nullopt) {
                return Input{std::move(*ref)};
            }
            if (auto input = read_inline(tree, value, input_path)) {
                return Input{std::move(*input)};
            }
            return fail(tree, id, path, "data did not match any variant of untagged enum Input");
        });
}

}  // namespace korvel::yaml
