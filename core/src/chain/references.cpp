/*
 * Moves values between steps through one table keyed "steps.{step}.outputs.{output}".
 * `resolve_input` turns an input into the text a script gets, from an inline value, a parameter or
 * that table. `process_step_result` files a finished step's captured outputs into the table. After
 * the run, `collect_chain_results` reads the chain's declared results from it. Because the table
 * fills as steps finish, an input can resolve only to outputs of steps already run.
 */
#include "chain/step_loop.hpp"
#include "korvel/data_type.hpp"

namespace korvel {
namespace {

constexpr std::string_view kParameterPrefix = "parameters.";

}  // namespace

std::string output_reference(const std::string& step_key, const std::string& output) {
    return "steps." + step_key + ".outputs." + output;
}

std::expected<std::string, KorvelError> resolve_input(const Chain& chain,
                                                      const std::string& input_name,
                                                      const Input& input,
                                                      const std::string& step_key,
                                                      const OutputTable& outputs) {
    // An inline input is converted by its own declared type; a conversion failure becomes
    // `Execution` naming the input and the step.
    if (const auto* inline_value = std::get_if<Input::Inline>(&input.form)) {
        auto text = to_string_value(inline_value->type, inline_value->value);
        if (!text) {
            return std::unexpected(KorvelError::Execution{"Input '" + input_name + "' in step '" +
                                                          step_key + "': " + text.error().text()});
        }
        return text;
    }
    const std::string& reference = std::get<Input::Ref>(input.form).ref;
    // A "parameters." reference that names no declared parameter is not rejected here. It falls
    // through to the output table, so "parameters.port" with no `port` parameter ends as
    // `UnresolvedReference` unless some output is keyed by exactly that text.
    if (reference.starts_with(kParameterPrefix)) {
        if (const Parameter* parameter =
                chain.parameters.find(reference.substr(kParameterPrefix.size()))) {
            auto text = to_string_value(parameter->type, parameter->value);
            if (!text) {
                return std::unexpected(KorvelError::Execution{"Parameter '" + input_name +
                                                              "' in step '" + step_key +
                                                              "': " + text.error().text()});
            }
            return text;
        }
    }
    // Output references match only the full key text, with no partial or case-free match.
    if (auto found = outputs.find(reference); found != outputs.end()) {
        return found->second;
    }
    return std::unexpected(KorvelError::UnresolvedReference{reference, "step '" + step_key + "'"});
}

std::expected<void, KorvelError> process_step_result(const std::string& step_key,
                                                     const StepResult& result,
                                                     OutputTable& outputs) {
    // Outputs are filed before the error is looked at, so whatever a failed step did capture stays
    // available in the table. A key already present is overwritten.
    for (const auto& [output, value] : result.outputs) {
        outputs.insert_or_assign(output_reference(step_key, output), value);
    }
    if (!result.error) {
        return {};
    }
    return std::unexpected(KorvelError::StepExecution{step_key, result.error->text()});
}

std::pair<OrderedMap<std::string>, std::vector<KorvelError>> collect_chain_results(
    const Chain& chain, const OutputTable& outputs) {
    OrderedMap<std::string> found;
    std::vector<KorvelError> errors;
    // Found results keep the chain's declared order. Each missing one adds its own error instead
    // of ending the collection, so all of them are reported together.
    for (const auto& [result, declared] : chain.results) {
        if (auto value = outputs.find(declared.ref); value != outputs.end()) {
            found.insert_or_replace(result, value->second);
        } else {
            errors.emplace_back(KorvelError::UnresolvedReference{
                declared.ref, "Unresolved Reference '" + result + "'"});
        }
    }
    return {std::move(found), std::move(errors)};
}

}  // namespace korvel
