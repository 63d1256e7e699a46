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

/// The row of `key`, whose value `ReadValue` reads into the member `Member` of the record.
template <typename Record, auto Member, auto ReadValue>
constexpr Row<Record> row(std::string_view key, bool required) {
    return {{key, required},
            [](const NodeTree& tree, NodeId value, const Path& at, Record& record) {
                return store(ReadValue(tree, value, at), record.*Member);
            }};
}

/// Reads a keyed map whose values `ReadValue` reads.
template <auto ReadValue>
auto read_map(const NodeTree& tree, NodeId id, const Path& path) {
    return read_map_of(tree, id, path, ReadValue);
}

Read<Interpreter> read_interpreter(const NodeTree& tree, NodeId id, const Path& path) {
    using R = Interpreter;
    static constexpr std::array<Row<R>, 3> kRows{
        row<R, &R::command, read_text>("command", true),
        row<R, &R::args, read_text_list>("args", false),
        row<R, &R::extension, read_text>("extension", true),
    };
    return read_rows(tree, id, path, "struct Interpreter", kRows);
}

Read<Output> read_output(const NodeTree& tree, NodeId id, const Path& path) {
    using R = Output;
    static constexpr std::array<Row<R>, 2> kRows{
        row<R, &R::pattern, read_text>("pattern", true),
        row<R, &R::type, read_data_type>("type", false),
    };
    return read_rows(tree, id, path, "struct Output", kRows);
}

Read<Parameter> read_parameter(const NodeTree& tree, NodeId id, const Path& path) {
    using R = Parameter;
    static constexpr std::array<Row<R>, 2> kRows{
        row<R, &R::type, read_data_type>("type", false),
        row<R, &R::value, read_yaml_value>("value", true),
    };
    return read_rows(tree, id, path, "struct Parameter", kRows);
}

Read<ResultRef> read_result_ref(const NodeTree& tree, NodeId id, const Path& path) {
    using R = ResultRef;
    static constexpr std::array<Row<R>, 1> kRows{
        row<R, &R::ref, read_text>("ref", true),
    };
    return read_rows(tree, id, path, "struct ResultRef", kRows);
}

Read<Step> read_step(const NodeTree& tree, NodeId id, const Path& path) {
    using R = Step;
    static constexpr std::array<Row<R>, 6> kRows{
        row<R, &R::name, read_optional_text>("name", false),
        row<R, &R::timeout, read_seconds>("timeout", false),
        row<R, &R::inputs, read_inputs>("inputs", false),
        row<R, &R::type, read_text>("type", true),
        row<R, &R::script, read_text>("script", true),
        row<R, &R::outputs, read_map<read_output>>("outputs", false),
    };
    return read_rows(tree, id, path, "struct Step", kRows);
}

}  // namespace

Read<ChainHelper> read_chain_helper(const NodeTree& tree) {
    using R = ChainHelper;
    static constexpr std::array<Row<R>, 6> kRows{
        row<R, &R::name, read_optional_text>("name", false),
        row<R, &R::timeout, read_seconds>("timeout", false),
        row<R, &R::interpreters, read_map<read_interpreter>>("interpreters", false),
        row<R, &R::parameters, read_map<read_parameter>>("parameters", false),
        row<R, &R::steps, read_map<read_step>>("steps", false),
        row<R, &R::results, read_map<read_result_ref>>("results", false),
    };
    return read_rows(tree, tree.root(), Path(), "struct ChainHelper", kRows);
}

}  // namespace korvel::yaml
