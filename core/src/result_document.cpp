#include "korvel/result_document.hpp"

#include <nlohmann/json.hpp>

namespace korvel {
namespace {

using Json = nlohmann::ordered_json;

Json object_of(const OrderedMap<std::string>& texts) {
    Json object = Json::object();
    for (const auto& [key, text] : texts) {
        object[key] = text;
    }
    return object;
}

Json error_of(const KorvelError& error) {
    Json object;
    to_json(object, error);
    return object;
}

Json step_of(const StepResult& step) {
    Json object = Json::object();
    object["name"] = step.name ? Json(*step.name) : Json(nullptr);
    object["duration_ms"] = step.duration_ms;
    object["exit_code"] = step.exit_code;
    if (!step.inputs.empty()) {
        object["inputs"] = object_of(step.inputs);
    }
    if (!step.outputs.empty()) {
        object["outputs"] = object_of(step.outputs);
    }
    if (step.stdout_text) {
        object["stdout"] = *step.stdout_text;
    }
    if (step.stderr_text) {
        object["stderr"] = *step.stderr_text;
    }
    if (step.error) {
        object["error"] = error_of(*step.error);
    }
    return object;
}

Json document_of(const ChainResult& result) {
    Json document = Json::object();
    if (result.name) {
        document["name"] = *result.name;
    }
    document["duration_ms"] = result.duration_ms;
    if (!result.parameters.empty()) {
        document["parameters"] = object_of(result.parameters);
    }
    if (!result.steps.empty()) {
        Json steps = Json::object();
        for (const auto& [key, step] : result.steps) {
            steps[key] = step_of(step);
        }
        document["steps"] = std::move(steps);
    }
    if (!result.results.empty()) {
        document["results"] = object_of(result.results);
    }
    if (!result.errors.empty()) {
        Json errors = Json::array();
        for (const KorvelError& error : result.errors) {
            errors.push_back(error_of(error));
        }
        document["errors"] = std::move(errors);
    }
    document["status"] = result.status();
    return document;
}

/// The library's message without its "[json.exception.type_error.316] " prefix.
std::string writer_message(const nlohmann::json::exception& failure) {
    std::string_view message = failure.what();
    const std::size_t prefix_end = message.find("] ");
    if (prefix_end != std::string_view::npos) {
        message.remove_prefix(prefix_end + 2);
    }
    return std::string(message);
}

}  // namespace

std::string_view ChainResult::status() const { return errors.empty() ? "ok" : "nok"; }

std::expected<std::string, KorvelError> serialize(const ChainResult& result) {
    const Json document = document_of(result);
    try {
        return document.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& failure) {
        return std::unexpected(KorvelError::JsonSerialize{writer_message(failure)});
    }
}

}  // namespace korvel
