#include "yaml/chain_records.hpp"

#include <array>

#include "yaml/field_readers.hpp"
#include "yaml/input_reader.hpp"
#include "yaml/yaml_value_reader.hpp"

namespace korvel::yaml {
namespace {

/// `record` once its mapping has been read, or the error that stopped the reading.
template <typename Record>
Read<Record> finished(Read<void> read, Record& record) {
    if (!read) {
        return std::unexpected(std::move(read.error()));
    }
    return std::move(record);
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
    static constexpr std::array<Field, 3> kFields{
        {{"command", true}, {"args", false}, {"extension", true}}};
    Interpreter interpreter;
    return finished(
        read_record(tree, id, path, "struct Interpreter", kFields,
                    [&](std::size_t field, NodeId value, const Path& at) -> Read<void> {
                        switch (field) {
                            case 0:
                                return store(read_text(tree, value, at), interpreter.command);
                            case 1:
                                return store(read_text_list(tree, value, at), interpreter.args);
                            default:
                                return store(read_text(tree, value, at), interpreter.extension);
                        }
                    }),
        interpreter);
}

Read<Output> read_output(const NodeTree& tree, NodeId id, const Path& path) {
    static constexpr std::array<Field, 2> kFields{{{"pattern", true}, {"type", false}}};
    Output output;
    return finished(read_record(tree, id, path, "struct Output", kFields,
                                [&](std::size_t field, NodeId value, const Path& at) -> Read<void> {
                                    if (field == 0) {
                                        return store(read_text(tree, value, at), output.pattern);
                                    }
                                    return store(read_data_type(tree, value, at), output.type);
                                }),
                    output);
}

Read<Parameter> read_parameter(const NodeTree& tree, NodeId id, const Path& path) {
    static constexpr std::array<Field, 2> kFields{{{"type", false}, {"value", true}}};
    Parameter parameter;
    return finished(read_record(tree, id, path, "struct Parameter", kFields,
                                [&](std::size_t field, NodeId value, const Path& at) -> Read<void> {
                                    if (field == 0) {
                                        return store(read_data_type(tree, value, at),
                                                     parameter.type);
                                    }
                                    return store(read_yaml_value(tree, value, at), parameter.value);
                                }),
                    parameter);
}

Read<ResultRef> read_result_ref(const NodeTree& tree, NodeId id, const Path& path) {
    static constexpr std::array<Field, 1> kFields{{{"ref", true}}};
    ResultRef result;
    return finished(read_record(tree, id, path, "struct ResultRef", kFields,
                                [&](std::size_t, NodeId value, const Path& at) -> Read<void> {
                                    return store(read_text(tree, value, at), result.ref);
                                }),
                    result);
}

Read<Step> read_step(const NodeTree& tree, NodeId id, const Path& path) {
    static constexpr std::array<Field, 6> kFields{{{"name", false},
                                                   {"timeout", false},
                                                   {"inputs", false},
                                                   {"type", true},
                                                   {"script", true},
                                                   {"outputs", false}}};
    Step step;
    return finished(
        read_record(tree, id, path, "struct Step", kFields,
                    [&](std::size_t field, NodeId value, const Path& at) -> Read<void> {
                        switch (field) {
                            case 0:
                                return store(read_optional_text(tree, value, at), step.name);
                            case 1:
                                return store(read_seconds(tree, value, at), step.timeout);
                            case 2:
                                return store(read_inputs(tree, value, at), step.inputs);
                            case 3:
                                return store(read_text(tree, value, at), step.type);
                            case 4:
                                return store(read_text(tree, value, at), step.script);
                            default:
                                return store(read_map_of(tree, value, at, read_output),
                                             step.outputs);
                        }
                    }),
        step);
}

}  // namespace

Read<ChainHelper> read_chain_helper(const NodeTree& tree) {
    static constexpr std::array<Field, 6> kFields{{{"name", false},
                                                   {"timeout", false},
                                                   {"interpreters", false},
                                                   {"parameters", false},
                                                   {"steps", false},
                                                   {"results", false}}};
    ChainHelper chain;
    const Path root;
    return finished(
        read_record(tree, tree.root(), root, "struct ChainHelper", kFields,
                    [&](std::size_t field, NodeId value, const Path& at) -> Read<void> {
                        switch (field) {
                            case 0:
                                return store(read_optional_text(tree, value, at), chain.name);
                            case 1:
                                return store(read_seconds(tree, value, at), chain.timeout);
                            case 2:
                                return store(read_map_of(tree, value, at, read_interpreter),
                                             chain.interpreters);
                            case 3:
                                return store(read_map_of(tree, value, at, read_parameter),
                                             chain.parameters);
                            case 4:
                                return store(read_map_of(tree, value, at, read_step), chain.steps);
                            default:
                                return store(read_map_of(tree, value, at, read_result_ref),
                                             chain.results);
                        }
                    }),
        chain);
}

}  // namespace korvel::yaml
