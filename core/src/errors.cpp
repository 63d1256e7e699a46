/*
 * Renders each KorvelError kind in two ways: as a one-line message, and as a JSON object holding
 * its type name and data. Both use std::visit over the error's variant, which reaches one overload
 * per kind. System and generic error codes are described by strerror together with their number;
 * other categories give their own message. A private category marks a stream that held invalid
 * UTF-8. A YamlError's text adds its position unless that position is the very start.
 */
#include "korvel/errors.hpp"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "json_writer.hpp"

namespace korvel {
namespace {

class ReadErrorCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "korvel.read"; }
    // Every code in this category gives the same message, whatever its value.
    std::string message(int) const override { return "stream did not contain valid UTF-8"; }
};

std::string text_of(const KorvelError::Io& e) {
    return "Failed to read file '" + e.path + "': " + describe_system_error(e.source);
}
std::string text_of(const KorvelError::YamlParse& e) {
    return "Failed to parse YAML in '" + e.context + "': " + e.source.text();
}
std::string text_of(const KorvelError::JsonSerialize& e) {
    return "Failed to serialize results: " + e.message;
}
std::string text_of(const KorvelError::Validation& e) {
    return "Chain validation failed: " + e.message;
}
std::string text_of(const KorvelError::Execution& e) {
    return "Chain execution failed: " + e.message;
}
std::string text_of(const KorvelError::StepExecution& e) {
    return "Step '" + e.step + "' failed: " + e.reason;
}
std::string text_of(const KorvelError::TypeConversion& e) {
    return "Expected " + e.expected + " value, got: " + e.got;
}
std::string text_of(const KorvelError::UnresolvedReference& e) {
    return "Unresolved reference '" + e.reference + "' in " + e.context;
}
std::string text_of(const KorvelError::Timeout& e) {
    return e.context + " timeout after " + std::to_string(e.timeout_secs) + "s";
}
std::string text_of(const KorvelError::Runner& e) { return "Runner error: " + e.message; }

/// Writes an object of text members, in the order given.
void write_texts(JsonWriter& writer,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    writer.begin_object();
    for (const auto& [name, value] : members) {
        writer.key(name);
        writer.text(value);
    }
    writer.end_object();
}

void write_data(JsonWriter& writer, const KorvelError::Io& e) {
    // The string_view members may point into temporaries such as describe_system_error's result;
    // these live until the whole call ends.
    write_texts(writer, {{"path", e.path}, {"source", describe_system_error(e.source)}});
}
void write_data(JsonWriter& writer, const KorvelError::YamlParse& e) {
    write_texts(writer, {{"context", e.context}, {"source", e.source.text()}});
}
void write_data(JsonWriter& writer, const KorvelError::JsonSerialize& e) {
    write_texts(writer, {{"message", e.message}});
}
// Validation, Execution and Runner write a bare string as their data, not an object.
void write_data(JsonWriter& writer, const KorvelError::Validation& e) { writer.text(e.message); }
void write_data(JsonWriter& writer, const KorvelError::Execution& e) { writer.text(e.message); }
void write_data(JsonWriter& writer, const KorvelError::StepExecution& e) {
    write_texts(writer, {{"step", e.step}, {"reason", e.reason}});
}
void write_data(JsonWriter& writer, const KorvelError::TypeConversion& e) {
    write_texts(writer, {{"expected", e.expected}, {"got", e.got}});
}
void write_data(JsonWriter& writer, const KorvelError::UnresolvedReference& e) {
    write_texts(writer, {{"reference", e.reference}, {"context", e.context}});
}
void write_data(JsonWriter& writer, const KorvelError::Timeout& e) {
    // Timeout is written by hand because timeout_secs goes out as a JSON number, not as text.
    writer.begin_object();
    writer.key("context");
    writer.text(e.context);
    writer.key("timeout_secs");
    writer.number(e.timeout_secs);
    writer.end_object();
}
void write_data(JsonWriter& writer, const KorvelError::Runner& e) { writer.text(e.message); }

}  // namespace

const std::error_category& read_error_category() {
    // A function-local static gives a single category object, and error codes compare their
    // categories by identity.
    static const ReadErrorCategory category;
    return category;
}

std::error_code invalid_utf8_error() { return {1, read_error_category()}; }

std::string describe_system_error(const std::error_code& error) {
    // Codes of other categories, such as the UTF-8 read error, keep their own message; system
    // codes read as the strerror text followed by '(os error N)'.
    if (error.category() != std::system_category() && error.category() != std::generic_category()) {
        return error.message();
    }
    return std::string(std::strerror(error.value())) + " (os error " +
           std::to_string(error.value()) + ")";
}

std::string KorvelError::text() const {
    return std::visit([](const auto& kind) { return text_of(kind); }, value);
}

std::string_view KorvelError::type_name() const {
    // The names follow the order of the variant's alternatives. The static_assert catches a
    // mismatch in count, but not a reordering.
    static constexpr std::string_view names[] = {
        "Io",        "YamlParse",     "JsonSerialize",  "Validation",
        "Execution", "StepExecution", "TypeConversion", "UnresolvedReference",
        "Timeout",   "Runner"};
    static_assert(std::size(names) == std::variant_size_v<Variant>);
    return names[value.index()];
}

void write_json(JsonWriter& writer, const KorvelError& error) {
    writer.begin_object();
    writer.key("type");
    writer.text(error.type_name());
    writer.key("data");
    // data holds whatever write_data gives for the kind: an object for most kinds, a bare string
    // for some.
    std::visit([&writer](const auto& kind) { write_data(writer, kind); }, error.value);
    writer.end_object();
}

std::string YamlError::text() const {
    // The path comes in front of the message only when one is set.
    std::string text = path.empty() ? message : path + ": " + message;
    if (mark && *mark != Mark{1, 1}) {
        text +=
            " at line " + std::to_string(mark->line) + " column " + std::to_string(mark->column);
    }
    return text;
}

}  // namespace korvel
