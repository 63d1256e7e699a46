#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvel/errors.hpp"
#include "korvel/interpreter.hpp"
#include "korvel/ordered_map.hpp"
#include "korvel/parameter.hpp"
#include "korvel/result_document.hpp"
#include "korvel/result_ref.hpp"
#include "korvel/run_observer.hpp"
#include "korvel/step.hpp"

namespace korvel {

/// A problem found by checking a chain, and where it lies: the keys leading from the document's
/// root to what is wrong ({"steps", "build", "inputs", "v"}); none for the chain as a whole.
struct ChainProblem {
    KorvelError error;
    std::vector<std::string> where;
};

/// A chain document as read from the file: `interpreters` holds only those the file declares.
struct ChainHelper {
    std::optional<std::string> name;
    std::uint64_t timeout = 300;
    OrderedMap<Interpreter> interpreters;
    OrderedMap<Parameter> parameters;
    OrderedMap<Step> steps;
    OrderedMap<ResultRef> results;
};

/// A runnable chain: as `ChainHelper`, with the complete interpreter table.
struct Chain {
    std::optional<std::string> name;
    std::uint64_t timeout = 300;
    OrderedMap<Interpreter> interpreters;
    OrderedMap<Parameter> parameters;
    OrderedMap<Step> steps;
    OrderedMap<ResultRef> results;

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

    /// Captured outputs by reference key "steps.{key}.outputs.{name}".
    using OutputTable = std::unordered_map<std::string, std::string>;

    /// The text of the input `input_name` of the step `step_key`: an inline value or a
    /// parameter converted by its type, or a captured output. Fails with `Execution` when a
    /// conversion fails, with `UnresolvedReference` when the reference names nothing.
    [[nodiscard]] std::expected<std::string, KorvelError> resolve_input(
        const std::string& input_name, const Input& input, const std::string& step_key,
        const OutputTable& outputs) const;

    /// Records the outputs of the step `step_key` in `outputs`. Fails with `StepExecution`
    /// when the step failed.
    [[nodiscard]] static std::expected<void, KorvelError> process_step_result(
        const std::string& step_key, const StepResult& result, OutputTable& outputs);

    /// The declared results found in `outputs`, and one `UnresolvedReference` for each other.
    [[nodiscard]] std::pair<OrderedMap<std::string>, std::vector<KorvelError>>
    collect_chain_results(const OutputTable& outputs) const;

    /// Every parameter as text by its type, or no texts and the first conversion error.
    [[nodiscard]] std::pair<OrderedMap<std::string>, std::vector<KorvelError>>
    serialize_parameters() const;

  private:
    struct RunState;
    [[nodiscard]] std::expected<OrderedMap<std::string>, KorvelError> resolve_inputs(
        const Step& step, const std::string& step_key, const OutputTable& outputs) const;
    bool run_step(const std::string& key, const Step& step,
                  std::chrono::steady_clock::time_point start, RunState& state,
                  RunObserver& observer) const;
};

}  // namespace korvel
