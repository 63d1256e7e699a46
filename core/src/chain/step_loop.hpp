#pragma once

#include <expected>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvel/chain.hpp"

// The pieces of `Chain::run` that pass values between steps; private to chain/ and its tests.
namespace korvel {

/// Captured outputs by reference key (`output_reference`).
using OutputTable = std::unordered_map<std::string, std::string>;

/// The key by which inputs and results name the output `output` of the step `step_key`:
/// "steps.{step_key}.outputs.{output}".
[[nodiscard]] std::string output_reference(const std::string& step_key, const std::string& output);

/// The text of the input `input_name` of the step `step_key` of `chain`: an inline value or a
/// parameter converted by its type, or a captured output. Fails with `Execution` when a
/// conversion fails, with `UnresolvedReference` when the reference names nothing.
[[nodiscard]] std::expected<std::string, KorvelError> resolve_input(const Chain& chain,
                                                                    const std::string& input_name,
                                                                    const Input& input,
                                                                    const std::string& step_key,
                                                                    const OutputTable& outputs);

/// Records the outputs of the step `step_key` in `outputs`. Fails with `StepExecution` when the
/// step failed.
[[nodiscard]] std::expected<void, KorvelError> process_step_result(const std::string& step_key,
                                                                   const StepResult& result,
                                                                   OutputTable& outputs);

/// The results `chain` declares found in `outputs`, and one `UnresolvedReference` for each other.
[[nodiscard]] std::pair<OrderedMap<std::string>, std::vector<KorvelError>> collect_chain_results(
    const Chain& chain, const OutputTable& outputs);

/// Every parameter of `chain` as text by its type, or no texts and the first conversion error.
[[nodiscard]] std::pair<OrderedMap<std::string>, std::vector<KorvelError>> serialize_parameters(
    const Chain& chain);

}  // namespace korvel
