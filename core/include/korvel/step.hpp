#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "korvel/data_type.hpp"
#include "korvel/errors.hpp"
#include "korvel/input.hpp"
#include "korvel/interpreter.hpp"
#include "korvel/ordered_map.hpp"
#include "korvel/output_text.hpp"
#include "korvel/pattern_cache.hpp"
#include "korvel/result_document.hpp"
#include "korvel/run_observer.hpp"

namespace korvel {

/// A value captured from a step's standard output by the first group of `pattern`.
struct Output {
    std::string pattern;
    DataType type = DataType::String;
};

/// A problem found by checking a step, and where it lies: the keys leading from the step's
/// mapping to what is wrong ({"outputs", "version", "pattern"}).
struct StepProblem {
    KorvelError error;
    std::vector<std::string> where;
};

/// One step of a chain: a script run by the interpreter named in `type`.
struct Step {
    std::optional<std::string> name;
    std::uint64_t timeout = 60;
    OrderedMap<Input> inputs;
    std::string type;
    std::string script;
    OrderedMap<Output> outputs;

    /// Largest script, in bytes, that substituting inputs may build: the largest chain file, so
    /// that a large value used many times cannot make a script that exhausts memory or disk.
    static constexpr std::size_t script_limit = 128 * 1024 * 1024;

    /// The script with each `{{ inputs.<name> }}` placeholder of a resolved input replaced by
    /// its text, verbatim; placeholders of other names stay as written. Fails with `Runner` when
    /// the result would pass `script_limit`, or when a stop signal interrupts the search for
    /// placeholders.
    [[nodiscard]] std::expected<std::string, KorvelError> build_script(
        const OrderedMap<std::string>& resolved_inputs) const;

    /// Captures each output, in order, from the first match of its pattern in `stdout_text`,
    /// removing every occurrence of the whole match from `stdout_text` as it goes, taking the
    /// compiled patterns from `patterns`. Fails with `Execution` when a pattern does not
    /// compile, does not match or captures no group.
    [[nodiscard]] std::expected<OrderedMap<std::string>, KorvelError> extract_outputs(
        OutputText& stdout_text, const PatternCache& patterns = PatternCache()) const;

    /// Runs the step under the tighter of its own time limit and `chain_budget` seconds (0 for
    /// none; see `TimeLimit`), taking the compiled output patterns from `patterns` and telling
    /// `observer` of the script's output as it comes. Never fails as a call: a failure is the
    /// result's `error`.
    [[nodiscard]] StepResult run(const OrderedMap<std::string>& resolved_inputs,
                                 std::uint64_t chain_budget, const Interpreter& interpreter,
                                 const PatternCache& patterns = PatternCache(),
                                 RunObserver& observer = RunObserver::none()) const;

    /// Checks that placeholders and declared inputs agree and that every output pattern
    /// compiles, taking the compiled patterns from `patterns`. Fails with `Validation`, naming
    /// the step by `name`, or by `key` without one.
    [[nodiscard]] std::expected<void, KorvelError> validate(
        const std::string& key, const PatternCache& patterns = PatternCache()) const;
    /// The problems `validate` looks for, in the order it looks, each reported once; at most
    /// `limit` of them.
    [[nodiscard]] std::vector<StepProblem> problems(const std::string& key,
                                                    const PatternCache& patterns,
                                                    std::size_t limit = SIZE_MAX) const;
};

}  // namespace korvel
