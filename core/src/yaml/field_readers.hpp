#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvel/data_type.hpp"
#include "korvel/ordered_map.hpp"
#include "yaml/shape_error.hpp"

namespace korvel::yaml {

/// A key that a record mapping may hold.
struct Field {
    std::string_view key;
    bool required = false;
};

/// Stores a successfully read value into `field`, or passes the error on.
template <typename T, typename Target>
Read<void> store(Read<T> read, Target& field) {
    if (!read) {
        return std::unexpected(std::move(read.error()));
    }
    field = std::move(*read);
    return {};
}

/// Whether the node stands for a mapping: a mapping, or a key with nothing after it.
[[nodiscard]] inline bool is_mapping_like(const NodeTree& tree, NodeId id) {
    return tree.kind(id) == NodeKind::Mapping || tree.is_empty_plain(id);
}

/// The key and value nodes of a mapping in file order (none for an empty plain scalar).
[[nodiscard]] inline std::span<const NodeId> entries(const NodeTree& tree, NodeId id) {
    return tree.kind(id) == NodeKind::Mapping ? tree.children(id) : std::span<const NodeId>();
}

/// Reads the node `id` as a record whose keys are `fields`, named `expected` in messages
/// ("struct Step"). Calls `on_field(field_index, value_id, value_path)` for each listed key in
/// file order and stops at its first error; unlisted keys are ignored. Fails on a key that is a
/// mapping or list, on a listed key written twice, and then on the first absent required key.
template <std::size_t N, typename OnField>
[[nodiscard]] Read<void> read_record(const NodeTree& tree, NodeId id, const Path& path,
                                     std::string_view expected, const std::array<Field, N>& fields,
                                     OnField&& on_field) {
    if (!is_mapping_like(tree, id)) {
        return invalid_type(tree, id, path, expected);
    }
    std::array<bool, N> seen{};
    const auto children = entries(tree, id);
    for (std::size_t i = 0; i < children.size(); i += 2) {
        const NodeId key = children[i];
        if (tree.kind(key) != NodeKind::Scalar) {
            return invalid_type(tree, key, path, "field identifier");
        }
        const std::string_view name = tree.text(key);
        std::size_t field = 0;
        while (field < N && fields[field].key != name) {
            ++field;
        }
        if (field == N) {
            continue;
        }
        if (seen[field]) {
            return fail(tree, id, path, "duplicate field `" + std::string(name) + "`");
        }
        seen[field] = true;
        if (auto read = on_field(field, children[i + 1], path.key(name)); !read) {
            return read;
        }
    }
    for (std::size_t field = 0; field < N; ++field) {
        if (fields[field].required && !seen[field]) {
            return fail(tree, id, path, "missing field `" + std::string(fields[field].key) + "`");
        }
    }
    return {};
}

/// Reads the node `id` as a map from text keys to values read by
/// `read_value(value_id, value_path)`, in file order; a repeated key's later value replaces
/// the earlier one in its place.
template <typename Value, typename ReadValue>
[[nodiscard]] Read<OrderedMap<Value>> read_keyed_map(const NodeTree& tree, NodeId id,
                                                     const Path& path, ReadValue&& read_value) {
    if (!is_mapping_like(tree, id)) {
        return invalid_type(tree, id, path, "a map");
    }
    OrderedMap<Value> map;
    const auto children = entries(tree, id);
    map.reserve(children.size() / 2);
    for (std::size_t i = 0; i < children.size(); i += 2) {
        const NodeId key = children[i];
        if (tree.kind(key) != NodeKind::Scalar) {
            return invalid_type(tree, key, path, "a string");
        }
        const std::string_view name = tree.text(key);
        Read<Value> value = read_value(children[i + 1], path.key(name));
        if (!value) {
            return std::unexpected(std::move(value.error()));
        }
        map.insert_or_replace(std::string(name), std::move(*value));
    }
    return map;
}

/// Any scalar, by its characters as written.
[[nodiscard]] Read<std::string> read_text(const NodeTree& tree, NodeId id, const Path& path);

/// As `read_text`, but a plain null word ("", "~", "null", "Null", "NULL") gives nothing.
[[nodiscard]] Read<std::optional<std::string>> read_optional_text(const NodeTree& tree, NodeId id,
                                                                  const Path& path);

/// An unsigned 64-bit integer scalar.
[[nodiscard]] Read<std::uint64_t> read_seconds(const NodeTree& tree, NodeId id, const Path& path);

/// A scalar that is one of the keywords "string", "int", "float", "bool", "datetime".
[[nodiscard]] Read<DataType> read_data_type(const NodeTree& tree, NodeId id, const Path& path);

/// A list of scalars, each read as text.
[[nodiscard]] Read<std::vector<std::string>> read_text_list(const NodeTree& tree, NodeId id,
                                                            const Path& path);

}  // namespace korvel::yaml
