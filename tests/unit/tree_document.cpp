/*
 * Builds an insertion-ordered JSON tree of a ChainResult and dumps it with two-space indentation,
 * giving the reference text for the streamed writer. document_of walks the result, step_of handles
 * each step, and error_of dispatches each KorvelError to a data_of overload. Keys print in the
 * order they are assigned. Empty maps and absent optionals are left out, except a step's name.
 */
#include "tree_document.hpp"

#include <nlohmann/json.hpp>
#include <sstream>

namespace korvel::testing {
namespace {

using Json = nlohmann::ordered_json;

// Pairs are copied in map order; callers skip empty maps, so no empty object is ever written.
Json object_of(const OrderedMap<std::string>& texts) {
    Json object = Json::object();
    for (const auto& [key, text] : texts) {
        object[key] = text;
    }
    return object;
}

// std::visit in error_of picks one overload per error kind; Validation, Execution and Runner yield
// a bare JSON string, the rest an object of named fields.
Json data_of(const KorvelError::Io& e) {
    return {{"path", e.path}, {"source", describe_system_error(e.source)}};
}
Json data_of(const KorvelError::YamlParse& e) {
    return {{"context", e.context}, {"source", e.source.text()}};
}
Json data_of(const KorvelError::JsonSerialize& e) { return {{"message", e.message}}; }
Json data_of(const KorvelError::Validation& e) { return e.message; }
Json data_of(const KorvelError::Execution& e) { return e.message; }
Json data_of(const KorvelError::StepExecution& e) {
    return {{"step", e.step}, {"reason", e.reason}};
}
Json data_of(const KorvelError::TypeConversion& e) {
    return {{"expected", e.expected}, {"got", e.got}};
}
Json data_of(const KorvelError::UnresolvedReference& e) {
    return {{"reference", e.reference}, {"context", e.context}};
}
Json data_of(const KorvelError::Timeout& e) {
    return {{"context", e.context}, {"timeout_secs", e.timeout_secs}};
}
Json data_of(const KorvelError::Runner& e) { return e.message; }

Json error_of(const KorvelError& error) {
    Json object = Json::object();
    object["type"] = error.type_name();
    // The generic lambda resolves to whichever data_of overload matches the active alternative, so
    // each kind of error needs its own overload to compile.
    object["data"] = std::visit([](const auto& kind) { return data_of(kind); }, error.value);
    return object;
}

Json step_of(const StepResult& step) {
    Json object = Json::object();
    // A missing name is written as null, not omitted.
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
        object["stdout"] = std::string(step.stdout_text->view());
    }
    if (step.stderr_text) {
        object["stderr"] = std::string(step.stderr_text->view());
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
    // Status is assigned last, so it is the final key of the dump.
    document["status"] = result.status();
    return document;
}

}  // namespace

std::expected<std::string, std::string> tree_document(const ChainResult& result) {
    try {
        // The strict handler throws on invalid UTF-8 instead of replacing it, so bad text ends up
        // in the catch below.
        return document_of(result).dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& failure) {
        // The library's message starts with a bracketed id, so "[id] message" becomes "message",
        // which is then wrapped as a JsonSerialize error.
        return std::unexpected(
            KorvelError(KorvelError::JsonSerialize{std::string(failure.what()).substr(
                            std::string_view(failure.what()).find("] ") + 2)})
                .text());
    }
}

std::expected<std::string, std::string> streamed_document(const ChainResult& result) {
    std::ostringstream out;
    // A failed write is reported by its error's text, so both builders can be compared as strings.
    if (auto written = write_document(result, out); !written) {
        return std::unexpected(written.error().text());
    }
    return out.str();
}

}  // namespace korvel::testing
