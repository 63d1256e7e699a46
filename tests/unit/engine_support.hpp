#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <initializer_list>
#include <string>
#include <utility>

#include "korvel/chain.hpp"
#include "korvel/errors.hpp"
#include "korvel/result_document.hpp"
#include "korvel/step.hpp"
#include "tree_document.hpp"

namespace korvel::testing {

/// A map of texts in the order given.
inline OrderedMap<std::string> texts(
    std::initializer_list<std::pair<std::string, std::string>> entries) {
    OrderedMap<std::string> map;
    for (const auto& [key, value] : entries) {
        map.insert_or_replace(key, value);
    }
    return map;
}

/// Outputs with string type, by name and pattern, in the order given.
inline OrderedMap<Output> outputs(
    std::initializer_list<std::pair<std::string, std::string>> patterns) {
    OrderedMap<Output> map;
    for (const auto& [name, pattern] : patterns) {
        map.insert_or_replace(name, Output{pattern});
    }
    return map;
}

/// An input that refers to `reference`.
inline Input ref(std::string reference) { return Input{Input::Ref{std::move(reference)}}; }

/// An inline input holding the text `value` declared as `type`.
inline Input inline_text(std::string value, DataType type = DataType::String) {
    return Input{Input::Inline{type, YamlValue{std::move(value)}}};
}

/// "ok", or the error's type name and display text.
inline std::string outcome_of(const std::expected<void, KorvelError>& checked) {
    if (checked) {
        return "ok";
    }
    return std::string(checked.error().type_name()) + ": " + checked.error().text();
}

/// The result document with every duration set to 0, so that it can be compared whole.
inline std::string masked_document(ChainResult result) {
    result.duration_ms = 0;
    OrderedMap<StepResult> steps;
    for (auto [key, step] : result.steps) {
        step.duration_ms = 0;
        steps.insert_or_replace(key, std::move(step));
    }
    result.steps = std::move(steps);
    const auto document = streamed_document(result);
    EXPECT_TRUE(document) << document.error();
    return document.value_or("");
}

/// The document of a run holding only `step` under the key "s", durations masked.
inline std::string masked_step_document(StepResult step) {
    ChainResult result;
    result.steps.insert_or_replace("s", std::move(step));
    return masked_document(std::move(result));
}

}  // namespace korvel::testing
