/*
 * Serializes a ChainResult as a JSON object: the chain's name, duration, parameters, each step
 * keyed by its name, results, errors and a status of "ok" or "nok". write_document runs the same
 * writing twice, first into a checking JsonWriter to find a fault and then into the stream. As a
 * result, nothing reaches the stream when serialization would fail.
 */
#include "korvel/result_document.hpp"

#include "json_writer.hpp"

namespace korvel {
namespace {

void write_texts(JsonWriter& writer, const OrderedMap<std::string>& texts) {
    writer.begin_object();
    for (const auto& [key, text] : texts) {
        writer.key(key);
        writer.text(text);
    }
    writer.end_object();
}

void write_step(JsonWriter& writer, const StepResult& step) {
    writer.begin_object();
    writer.key("name");
    // A step always has a name key, written as null when unset, whereas an unset chain name is
    // left out entirely.
    if (step.name) {
        writer.text(*step.name);
    } else {
        writer.null();
    }
    writer.key("duration_ms");
    writer.number(step.duration_ms);
    writer.key("exit_code");
    writer.number(std::int64_t{step.exit_code});
    // Empty maps and absent texts are omitted rather than written empty.
    if (!step.inputs.empty()) {
        writer.key("inputs");
        write_texts(writer, step.inputs);
    }
    if (!step.outputs.empty()) {
        writer.key("outputs");
        write_texts(writer, step.outputs);
    }
    if (step.stdout_text) {
        writer.key("stdout");
        writer.text(*step.stdout_text);
    }
    if (step.stderr_text) {
        writer.key("stderr");
        writer.text(*step.stderr_text);
    }
    if (step.error) {
        writer.key("error");
        write_json(writer, *step.error);
    }
    writer.end_object();
}

void write_result(JsonWriter& writer, const ChainResult& result) {
    writer.begin_object();
    if (result.name) {
        writer.key("name");
        writer.text(*result.name);
    }
    writer.key("duration_ms");
    writer.number(result.duration_ms);
    if (!result.parameters.empty()) {
        writer.key("parameters");
        write_texts(writer, result.parameters);
    }
    if (!result.steps.empty()) {
        writer.key("steps");
        writer.begin_object();
        for (const auto& [key, step] : result.steps) {
            writer.key(key);
            write_step(writer, step);
        }
        writer.end_object();
    }
    if (!result.results.empty()) {
        writer.key("results");
        write_texts(writer, result.results);
    }
    if (!result.errors.empty()) {
        writer.key("errors");
        writer.begin_array();
        for (const KorvelError& error : result.errors) {
            write_json(writer, error);
        }
        writer.end_array();
    }
    // Status comes last and is derived from the errors written just before it.
    writer.key("status");
    writer.text(result.status());
    writer.end_object();
}

}  // namespace

// Any entry in errors makes the result "nok".
std::string_view ChainResult::status() const { return errors.empty() ? "ok" : "nok"; }

std::expected<void, KorvelError> write_document(const ChainResult& result, std::ostream& out) {
    // The document is written as it is produced, so a fault must be found before the first byte.
    JsonWriter checker = JsonWriter::checking();
    write_result(checker, result);
    if (checker.fault()) {
        return std::unexpected(KorvelError::JsonSerialize{*checker.fault()});
    }
    // Reached only when the checking pass found no fault.
    JsonWriter writer(out);
    write_result(writer, result);
    writer.flush();
    return {};
}

}  // namespace korvel
