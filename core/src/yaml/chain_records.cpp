#include "yaml/chain_records.hpp"

#include <array>

#include "yaml/field_readers.hpp"
#include "yaml/input_reader.hpp"
#include "yaml/yaml_value_reader.hpp"

namespace korvel::yaml {
namespace {

// Each record's keys are named rows: a key, whether it is required, and how its value is read
// into the record. The record names in error texts ("expected struct Step") are documented for
// users, so they stay as they are even where the type behind them is called something else.

/// One key of `Record`: the field, and how its value is read and stored.
template <typename Record>
struct Row {
    Field field;
    Read<void> (*read)(const NodeTree& tree, NodeId value, const Path& at, Record& record);
};

/// Reads the node `id` as a `Record` whose keys are `rows`, named `expected` in error texts.
template <typename Record, std::size_t N>
Read<Record> read_rows(const NodeTree& tree, NodeId id, const Path& path, std::string_view expected,
                       const std::array<Row<Record>, N>& rows) {
    std::array<Field, N> fields{};
    for (std::size_t i = 0; i < N; ++i) {
        fields[i] = rows[i].field;
    }
    Record record;
    Read<void> read = read_record(tree, id, path, expected, fields,
                                  [&](std::size_t row, NodeId value, const Path& at) {
                                      return rows[row].read(tree, value, at, record);
                                  });
    if (!read) {
        return std::unexpected(std::move(read.error()));
    }
    return record;
}

/// Reads a keyed map whose values are read by `read_value(tree, id, path)`.
template <typename Value>
Read<OrderedMap<Value>> read_map_of(const NodeTree& tree, NodeId id, const Path& path,
                                    Read<Value> (*read_value)(const NodeTree&, NodeId,
                                                              const Path&)) {
    return read_keyed_map<Value>(
        tree, id, path, [&](NodeId value, const Path& at) { return read_value(tree, value, at); });
}

Read<Interpreter> read_interpreter(const NodeTree& tree, NodeId id, const Path& path) {
    using R = Interpreter;
    static constexpr std::array<Row<R>, 3> kRows{{
        {{"command", true},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_text(t, v, at), r.command);
         }},
        {{"args", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_text_list(t, v, at), r.args);
         }},
        {{"extension", true},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_text(t, v, at), r.extension);
         }},
    }};
    return read_rows(tree, id, path, "struct Interpreter", kRows);
}

Read<Output> read_output(const NodeTree& tree, NodeId id, const Path& path) {
    using R = Output;
    static constexpr std::array<Row<R>, 2> kRows{{
        {{"pattern", true},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_text(t, v, at), r.pattern);
         }},
        {{"type", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_data_type(t, v, at), r.type);
         }},
    }};
    return read_rows(tree, id, path, "struct Output", kRows);
}

Read<Parameter> read_parameter(const NodeTree& tree, NodeId id, const Path& path) {
    using R = Parameter;
    static constexpr std::array<Row<R>, 2> kRows{{
        {{"type", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_data_type(t, v, at), r.type);
         }},
        {{"value", true},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_yaml_value(t, v, at), r.value);
         }},
    }};
    return read_rows(tree, id, path, "struct Parameter", kRows);
}

Read<ResultRef> read_result_ref(const NodeTree& tree, NodeId id, const Path& path) {
    using R = ResultRef;
    static constexpr std::array<Row<R>, 1> kRows{{
        {{"ref", true},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_text(t, v, at), r.ref);
         }},
    }};
    return read_rows(tree, id, path, "struct ResultRef", kRows);
}

Read<Step> read_step(const NodeTree& tree, NodeId id, const Path& path) {
    using R = Step;
    static constexpr std::array<Row<R>, 6> kRows{{
        {{"name", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_optional_text(t, v, at), r.name);
         }},
        {{"timeout", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_seconds(t, v, at), r.timeout);
         }},
        {{"inputs", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_inputs(t, v, at), r.inputs);
         }},
        {{"type", true},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_text(t, v, at), r.type);
         }},
        {{"script", true},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_text(t, v, at), r.script);
         }},
        {{"outputs", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_map_of(t, v, at, read_output), r.outputs);
         }},
    }};
    return read_rows(tree, id, path, "struct Step", kRows);
}

}  // namespace

Read<ChainHelper> read_chain_helper(const NodeTree& tree) {
    using R = ChainHelper;
    static constexpr std::array<Row<R>, 6> kRows{{
        {{"name", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_optional_text(t, v, at), r.name);
         }},
        {{"timeout", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_seconds(t, v, at), r.timeout);
         }},
        {{"interpreters", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_map_of(t, v, at, read_interpreter), r.interpreters);
         }},
        {{"parameters", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_map_of(t, v, at, read_parameter), r.parameters);
         }},
        {{"steps", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_map_of(t, v, at, read_step), r.steps);
         }},
        {{"results", false},
         [](const NodeTree& t, NodeId v, const Path& at, R& r) {
             return store(read_map_of(t, v, at, read_result_ref), r.results);
         }},
    }};
    return read_rows(tree, tree.root(), Path(), "struct ChainHelper", kRows);
}

}  // namespace korvel::yaml
