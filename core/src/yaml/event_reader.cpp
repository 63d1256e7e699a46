/*
 * Turns YAML text into a NodeTree by pulling libyaml events one at a time and handing each to a
 * TreeBuilder. Parser owns the libyaml parser and feeds it the input text from a string_view in
 * chunks, checking for a pending stop signal before each chunk. Event owns one parsed event and
 * frees it when it goes out of scope. apply maps each event onto the builder and records document
 * boundaries in a StreamState. read_node_tree loops until the stream ends and returns the first
 * syntax or builder error, or else the finished tree.
 */
#include "yaml/event_reader.hpp"

#include <yaml.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "korvel/interrupt.hpp"
#include "yaml/syntax_error.hpp"
#include "yaml/tree_builder.hpp"

namespace korvel::yaml {
namespace {

class Parser {
  public:
    // `this` is passed to libyaml as the read callback's data. Copying is deleted for that reason:
    // a copy would keep reading through a pointer to the original object.
    explicit Parser(std::string_view text) : unread_(text) {
        yaml_parser_initialize(&parser_);
        yaml_parser_set_input(&parser_, read_chunk, this);
    }
    ~Parser() { yaml_parser_delete(&parser_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    yaml_parser_t* get() { return &parser_; }

  private:
    /// Hands libyaml the text a buffer at a time, as its string input does, but gives up at a
    /// stop signal: scanning a large chain takes a while, even inside one scalar.
    static int read_chunk(void* data, unsigned char* buffer, std::size_t size,
                          std::size_t* size_read) {
        auto& self = *static_cast<Parser*>(data);
        // Returning 0 tells libyaml the read failed. The next yaml_parser_parse call then returns
        // 0, and read_node_tree returns that failure as an error.
        if (interrupt::pending_signal()) {
            return 0;
        }
        // At most `size` bytes are copied per call. Once unread_ is empty, count is 0, which
        // libyaml takes as the end of input.
        const std::size_t count = std::min(size, self.unread_.size());
        std::memcpy(buffer, self.unread_.data(), count);
        self.unread_.remove_prefix(count);
        *size_read = count;
        return 1;
    }

    yaml_parser_t parser_;
    std::string_view unread_;
};

class Event {
  public:
    Event() = default;
    // event_ starts zeroed, so destroying an Event that yaml_parser_parse never filled frees
    // nothing.
    ~Event() { yaml_event_delete(&event_); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    yaml_event_t* get() { return &event_; }
    const yaml_event_t& value() const { return event_; }

  private:
    yaml_event_t event_{};
};

// libyaml leaves tags and anchors null when they are absent, and these map to an empty view.
// Otherwise the string is NUL-terminated, so its length comes from scanning for the terminator.
std::string_view view(const yaml_char_t* text) {
    return text == nullptr ? std::string_view()
                           : std::string_view(reinterpret_cast<const char*>(text));
}

Mark mark_of(const yaml_mark_t& mark) { return Mark{mark.line + 1, mark.column + 1}; }

/// Where the reader stands between the events of the stream.
struct StreamState {
    bool document_seen = false;
    bool done = false;
};

// Forwards node events to the builder and returns its error, if any. Document and stream events
// only touch `state`. A document start after a completed document fails. A stream end before any
// document end fails as an empty input; otherwise it sets `done`, which ends the loop in
// read_node_tree.
TreeBuilder::Step apply(const yaml_event_t& event, TreeBuilder& builder, StreamState& state) {
    const Mark mark = mark_of(event.start_mark);
    switch (event.type) {
        case YAML_DOCUMENT_START_EVENT:
            if (state.document_seen) {
                return std::unexpected(YamlError{
                    "",
                    "deserializing from YAML containing more than one document is not supported",
                    std::nullopt});
            }
            return {};
        case YAML_DOCUMENT_END_EVENT:
            // This is set at the end of a document, not its start, so the check above fires only
            // for a document that begins after a complete first one.
            state.document_seen = true;
            return {};
        case YAML_STREAM_END_EVENT:
            if (!state.document_seen) {
                return std::unexpected(YamlError{"", "EOF while parsing a value", std::nullopt});
            }
            state.done = true;
            return {};
        case YAML_SCALAR_EVENT: {
            const auto& scalar = event.data.scalar;
            // The scalar's length is taken from libyaml rather than found by scanning, because an
            // escaped scalar can hold NUL characters.
            return builder.scalar(
                std::string_view(reinterpret_cast<const char*>(scalar.value), scalar.length),
                scalar.style == YAML_PLAIN_SCALAR_STYLE, view(scalar.tag), view(scalar.anchor),
                mark);
        }
        case YAML_SEQUENCE_START_EVENT:
            return builder.start(NodeKind::Sequence, view(event.data.sequence_start.tag),
                                 view(event.data.sequence_start.anchor), mark);
        case YAML_MAPPING_START_EVENT:
            return builder.start(NodeKind::Mapping, view(event.data.mapping_start.tag),
                                 view(event.data.mapping_start.anchor), mark);
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
            // Both kinds of end close the innermost open collection. builder.end reports nothing,
            // so this step cannot fail.
            builder.end();
            return {};
        case YAML_ALIAS_EVENT:
            return builder.alias(view(event.data.alias.anchor), mark);
        case YAML_STREAM_START_EVENT:
        case YAML_NO_EVENT:
            return {};
    }
    // Only reached for an event type not named in the switch, which is ignored like stream start.
    return {};
}

}  // namespace

std::expected<NodeTree, YamlError> read_node_tree(std::string_view text) {
    Parser parser(text);
    TreeBuilder builder(text.size());
    StreamState state;
    while (!state.done) {
        // Declared inside the loop, so each event's memory is released at the end of the iteration
        // that applied it.
        Event event;
        if (yaml_parser_parse(parser.get(), event.get()) == 0) {
            return std::unexpected(YamlError{"", syntax_error_text(*parser.get()), std::nullopt});
        }
        if (auto applied = apply(event.value(), builder, state); !applied) {
            return std::unexpected(std::move(applied.error()));
        }
    }
    // finish is called on the builder as an rvalue, so the builder is not used after this.
    return std::move(builder).finish();
}

}  // namespace korvel::yaml
