#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "korvel/data_type.hpp"
#include "korvel/errors.hpp"
#include "korvel/interpreter.hpp"
#include "korvel/ordered_map.hpp"
#include "korvel/result_document.hpp"
#include "korvel/run_observer.hpp"
#include "korvel/step.hpp"
#include "korvel/yaml_value.hpp"

namespace korvel {

/// A chain parameter: a YAML value with its declared type.
struct Parameter {
    DataType type = DataType::String;
    YamlValue value;
};

/// A declared chain result: the reference of the step output to report.
struct ResultRef {
    std::string ref;
};

/// A problem found by checking a chain, and where it lies: the keys leading from the document's
/// root to what is wrong ({"steps", "build", "inputs", "v"}); none for the chain as a whole.
struct ChainProblem {
    KorvelError error;
    std::vector<std::string> where;
};

/// The records of a chain document, in the file's order.
struct ChainRecords {
    std::optional<std::string> name;
    std::uint64_t timeout = 300;
    OrderedMap<Interpreter> interpreters;
    OrderedMap<Parameter> parameters;
    OrderedMap<Step> steps;
    OrderedMap<ResultRef> results;
};

/// A chain document as read from the file: `interpreters` holds only those the file declares.
struct ChainHelper : ChainRecords {};

/// A runnable chain: as `ChainHelper`, with the complete interpreter table.
struct Chain : ChainRecords {
    /// The chain of `helper`, whose records it takes over; its interpreter table holds the
    /// built-in interpreters, each replaced whole, in its place, by a declared one of the same
    /// name, followed by the other declared ones.
    [[nodiscard]] static Chain from(ChainHelper helper);

    /// The interpreter named exactly by `step.type`, owned by this chain. Fails with
    /// `Validation` "Unknown interpreter '{type}' in step '{step_key}'".
    [[nodiscard]] std::expected<std::reference_wrapper<const Interpreter>, KorvelError>
    lookup_interpreter(const Step& step, const std::string& step_key) const;

    /// Checks, in file order, every step input's reference against the parameters and the
    /// outputs of earlier steps, each step itself, then every result's reference. Returns the
    /// first problem: `Validation` for a reference to a later step's output,
    /// `UnresolvedReference` for any other reference that names nothing, or the step's own.
    [[nodiscard]] std::expected<void, KorvelError> validate() const;
    /// The problems `validate` looks for, in the order it looks; at most `limit` of them.
    [[nodiscard]] std::vector<ChainProblem> problems(std::size_t limit = SIZE_MAX) const;

    /// Runs the steps in file order, stopping at the first failure, and reports everything
    /// in the returned result, telling `observer` of each step as it goes. Never fails as a call.
    [[nodiscard]] ChainResult run(RunObserver& observer = RunObserver::none()) const;
};

}  // namespace korvel
