/*
 * Converts a tree node into a YamlValue by recursive descent. read_node first handles custom tags
 * and then dispatches on kind to the sequence, mapping and scalar readers. Each reader extends the
 * Path it passes down, so an error names the place where it happened. Scalars are typed through
 * typed_scalar and mapped one to one onto YamlValue alternatives. Mappings find repeated keys by
 * turning each key into an identity string and keeping the set of those already seen. Any failure
 * in a child returns immediately with that child's error.
 */
#include "yaml/yaml_value_reader.hpp"

#include <cstring>
#include <unordered_set>

#include "text.hpp"
#include "yaml/scalar_text.hpp"

namespace korvel::yaml {
namespace {

/// Appends a text that two keys share exactly when they are equal values; strings carry their
/// length so that no two different keys run together.
void append_identity(const YamlValue& value, std::string& out) {
    // Examples: 5 gives "u5;", -3 gives "i-3;", the string "ab" gives "s2:ab", and the sequence
    // [true, null] gives "[tn]".
    std::visit(
        Overloaded{
            [&](YamlNull) { out += 'n'; },
            [&](bool b) { out += b ? 't' : 'f'; },
            [&](const YamlNumber& number) {
                std::visit(
                    Overloaded{
                        [&](std::uint64_t n) { out += 'u' + std::to_string(n); },
                        // -0 is held signed but is the same key as 0.
                        [&](std::int64_t n) { out += (n < 0 ? 'i' : 'u') + std::to_string(n); },
                        [&](double x) { out += 'd' + debug_decimal(x == 0 ? 0.0 : x); },
                    },
                    number);
                // The ';' closes each number so that neighbours cannot run together: [1, 23] gives
                // "[u1;u23;]" and [12, 3] gives "[u12;u3;]".
                out += ';';
            },
            [&](const std::string& s) { out += 's' + std::to_string(s.size()) + ':' + s; },
            [&](const YamlSequence& sequence) {
                out += '[';
                for (const auto& element : sequence) {
                    append_identity(element, out);
                }
                out += ']';
            },
            [&](const YamlMapping& mapping) {
                out += '{';
                for (const auto& entry : mapping) {
                    append_identity(entry.key, out);
                    append_identity(entry.value, out);
                }
                out += '}';
            },
            [&](const YamlTagged& tagged) {
                // The tag also carries its length, so the point where the tag ends and the value
                // begins is never ambiguous.
                out += '!' + std::to_string(tagged.tag.size()) + ':' + tagged.tag;
                append_identity(*tagged.value, out);
            },
        },
        value.kind);
}

std::string duplicate_entry_message(const YamlValue& key) {
    return "duplicate entry " +
           std::visit(
               Overloaded{
                   [](YamlNull) -> std::string { return "with null key"; },
                   [](bool b) -> std::string { return b ? "with key `true`" : "with key `false`"; },
                   [](const YamlNumber& number) -> std::string {
                       // Floating-point keys print through debug_decimal, and both integer kinds
                       // print through std::to_string.
                       return "with key " +
                              std::visit(Overloaded{
                                             [](double x) { return debug_decimal(x); },
                                             [](auto n) { return std::to_string(n); },
                                         },
                                         number);
                   },
                   [](const std::string& s) {
                       return "with key " + quoted(s, QuotedMarks::AsThemselves);
                   },
                   [](const auto&) -> std::string { return "in YAML map"; },
               },
               key.kind);
}

Read<YamlValue> read_node(const NodeTree& tree, NodeId id, const Path& path, bool honour_tag);

Read<YamlValue> read_scalar(const NodeTree& tree, NodeId id, const Path& path) {
    auto typed = typed_scalar(tree, id, path);
    if (!typed) {
        return std::unexpected(std::move(typed.error()));
    }
    return std::visit(
        Overloaded{
            [](YamlNull) -> Read<YamlValue> { return YamlValue{YamlNull{}}; },
            [](bool b) -> Read<YamlValue> { return YamlValue{b}; },
            [](std::uint64_t n) -> Read<YamlValue> { return YamlValue{YamlNumber{n}}; },
            [](std::int64_t n) -> Read<YamlValue> { return YamlValue{YamlNumber{n}}; },
            [](double x) -> Read<YamlValue> { return YamlValue{YamlNumber{x}}; },
            [](std::string_view s) -> Read<YamlValue> { return YamlValue{std::string(s)}; },
            [&](const OutOfRangeInteger& n) -> Read<YamlValue> {
                // A YamlNumber has no alternative for an integer this large, so even a reader that
                // accepts any value fails here.
                return out_of_range(tree, id, path, n, "any YAML value");
            },
        },
        *typed);
}

Read<YamlValue> read_sequence(const NodeTree& tree, NodeId id, const Path& path) {
    const auto elements = tree.children(id);
    YamlSequence sequence;
    sequence.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Each element is read at its own index path, and tags are honoured again on every
        // element.
        auto element = read_node(tree, elements[i], path.index(i), true);
        if (!element) {
            return element;
        }
        sequence.push_back(std::move(*element));
    }
    return YamlValue{std::move(sequence)};
}

Read<YamlValue> read_mapping(const NodeTree& tree, NodeId id, const Path& path) {
    const auto children = tree.children(id);
    YamlMapping mapping;
    // The children alternate key and value, so the number of entries is half the number of
    // children.
    mapping.reserve(children.size() / 2);
    std::unordered_set<std::string> keys_seen;
    for (std::size_t i = 0; i < children.size(); i += 2) {
        // Keys are read at the mapping's own path, because a key has no path step of its own.
        auto key = read_node(tree, children[i], path, true);
        if (!key) {
            return key;
        }
        std::string identity;
        append_identity(*key, identity);
        // The duplicate is reported at the mapping node, not at the repeated key. Keys that are
        // equal values but written differently, such as 1 and 1.0, give different identities.
        if (!keys_seen.insert(std::move(identity)).second) {
            return fail(tree, id, path, duplicate_entry_message(*key));
        }
        const NodeId key_id = children[i];
        // Only a scalar key names the value's path step, using the key's raw text; a collection
        // key leaves the path unchanged.
        const bool named = tree.kind(key_id) == NodeKind::Scalar;
        auto value =
            read_node(tree, children[i + 1], named ? path.key(tree.text(key_id)) : path, true);
        if (!value) {
            return value;
        }
        mapping.push_back(YamlMappingEntry{std::move(*key), std::move(*value)});
    }
    return YamlValue{std::move(mapping)};
}

Read<YamlValue> read_node(const NodeTree& tree, NodeId id, const Path& path, bool honour_tag) {
    const std::string_view tag = tree.tag(id);
    if (honour_tag && is_custom_tag(tag)) {
        // Reading the same node again with honour_tag off reads it by kind. The custom tag
        // therefore wraps exactly one layer and never recurses on itself.
        auto inner = read_node(tree, id, path, false);
        if (!inner) {
            return inner;
        }
        return YamlValue{
            YamlTagged{custom_tag_name(tag), std::make_shared<const YamlValue>(std::move(*inner))}};
    }
    switch (tree.kind(id)) {
        case NodeKind::Sequence:
            return read_sequence(tree, id, path);
        case NodeKind::Mapping:
            return read_mapping(tree, id, path);
        case NodeKind::Scalar:
            break;
    }
    return read_scalar(tree, id, path);
}

}  // namespace

// The top-level node honours its custom tag just as nested nodes do.
Read<YamlValue> read_yaml_value(const NodeTree& tree, NodeId id, const Path& path) {
    return read_node(tree, id, path, true);
}

std::unexpected<YamlError> out_of_range(const NodeTree& tree, NodeId id, const Path& path,
                                        const OutOfRangeInteger& integer,
                                        std::string_view expected) {
    return fail(tree, id, path,
                "invalid type: " + describe(integer) + ", expected " + std::string(expected));
}

}  // namespace korvel::yaml
