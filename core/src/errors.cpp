#include "korvel/errors.hpp"

#include <cstring>
#include <nlohmann/json.hpp>

namespace korvel {
namespace {

class ReadErrorCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "korvel.read"; }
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

nlohmann::ordered_json data_of(const KorvelError::Io& e) {
    return {{"path", e.path}, {"source", describe_system_error(e.source)}};
}
nlohmann::ordered_json data_of(const KorvelError::YamlParse& e) {
    return {{"context", e.context}, {"source", e.source.text()}};
}
nlohmann::ordered_json data_of(const KorvelError::JsonSerialize& e) {
    return {{"message", e.message}};
}
nlohmann::ordered_json data_of(const KorvelError::Validation& e) { return e.message; }
nlohmann::ordered_json data_of(const KorvelError::Execution& e) { return e.message; }
nlohmann::ordered_json data_of(const KorvelError::StepExecution& e) {
    return {{"step", e.step}, {"reason", e.reason}};
}
nlohmann::ordered_json data_of(const KorvelError::TypeConversion& e) {
    return {{"expected", e.expected}, {"got", e.got}};
}
nlohmann::ordered_json data_of(const KorvelError::UnresolvedReference& e) {
    return {{"reference", e.reference}, {"context", e.context}};
}
nlohmann::ordered_json data_of(const KorvelError::Timeout& e) {
    return {{"context", e.context}, {"timeout_secs", e.timeout_secs}};
}
nlohmann::ordered_json data_of(const KorvelError::Runner& e) { return e.message; }

}  // namespace

const std::error_category& read_error_category() {
    static const ReadErrorCategory category;
    return category;
}

std::error_code invalid_utf8_error() { return {1, read_error_category()}; }

std::string describe_system_error(const std::error_code& error) {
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
    static constexpr std::string_view names[] = {
        "Io",        "YamlParse",     "JsonSerialize",  "Validation",
        "Execution", "StepExecution", "TypeConversion", "UnresolvedReference",
        "Timeout",   "Runner"};
    static_assert(std::size(names) == std::variant_size_v<Variant>);
    return names[value.index()];
}

void to_json(nlohmann::ordered_json& out, const KorvelError& error) {
    out = nlohmann::ordered_json::object();
    out["type"] = error.type_name();
    out["data"] = std::visit([](const auto& kind) { return data_of(kind); }, error.value);
}

}  // namespace korvel
