/*
 * Renders YamlValue trees in a debug form. debug_form uses std::visit to pick the debug_of
 * overload for the value's alternative. Sequences, mappings and tagged values call back into
 * debug_form for their contents, so nesting of any depth renders recursively. Mapping keys that
 * are strings, booleans or numbers print without their wrapper; every other key prints in full
 * debug form.
 */
#include "korvel/yaml_value.hpp"

#include <string>

#include "text.hpp"

namespace korvel {
namespace {

std::string key_text(const YamlValue& key) {
    if (const auto* text = std::get_if<std::string>(&key.kind)) {
        return quoted_text(*text);
    }
    if (const auto* flag = std::get_if<bool>(&key.kind)) {
        return *flag ? "true" : "false";
    }
    if (const auto* number = std::get_if<YamlNumber>(&key.kind)) {
        return number_text(*number);
    }
    // Null, sequence, mapping and tagged keys fall through to their full debug form, so a null key
    // prints as Null.
    return debug_form(key);
}

std::string debug_of(const YamlNull&) { return "Null"; }
std::string debug_of(bool flag) { return flag ? "Bool(true)" : "Bool(false)"; }
std::string debug_of(const YamlNumber& number) { return "Number(" + number_text(number) + ")"; }
std::string debug_of(const std::string& text) { return "String(" + quoted_text(text) + ")"; }

std::string debug_of(const YamlSequence& items) {
    std::string text = "Sequence [";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator goes before every item except the first, so an empty sequence prints as
        // "Sequence []".
        text += i == 0 ? "" : ", ";
        text += debug_form(items[i]);
    }
    return text + "]";
}

std::string debug_of(const YamlMapping& entries) {
    std::string text = "Mapping {";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += i == 0 ? "" : ", ";
        // Example: an entry with key true and value 2 renders as "true: Number(2)".
        text += key_text(entries[i].key) + ": " + debug_form(entries[i].value);
    }
    return text + "}";
}

std::string debug_of(const YamlTagged& tagged) {
    return "TaggedValue { tag: !" + tagged.tag + ", value: " + debug_form(*tagged.value) + " }";
}

}  // namespace

std::string debug_form(const YamlValue& value) {
    return std::visit([](const auto& kind) { return debug_of(kind); }, value.kind);
}

std::string quoted_text(std::string_view text) { return quoted(text, QuotedMarks::Escaped); }

std::string number_text(const YamlNumber& number) {
    if (const auto* natural = std::get_if<std::uint64_t>(&number)) {
        return std::to_string(*natural);
    }
    if (const auto* negative = std::get_if<std::int64_t>(&number)) {
        return std::to_string(*negative);
    }
    // A number holding neither integer kind is a double, so std::get cannot throw here.
    return debug_decimal(std::get<double>(number));
}

}  // namespace korvel
