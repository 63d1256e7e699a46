#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "korvel/errors.hpp"
#include "korvel/ordered_map.hpp"
#include "korvel/output_text.hpp"

namespace korvel {

/// What one step that ran produced. Members are written in declaration order; empty maps and
/// absent optionals are left out, except `name`, which is written as null when absent.
struct StepResult {
    std::optional<std::string> name;
    std::uint64_t duration_ms = 0;
    std::int32_t exit_code = 0;
    OrderedMap<std::string> inputs;
    OrderedMap<std::string> outputs;
    // Written under "stdout" and "stderr"; those names are macros of the C library.
    std::optional<OutputText> stdout_text;
    std::optional<OutputText> stderr_text;
    std::optional<KorvelError> error;
};

/// What one run of a chain produced. Members are written in declaration order, then
/// "status"; absent optionals, empty maps and an empty `errors` are left out.
struct ChainResult {
    std::optional<std::string> name;
    std::uint64_t duration_ms = 0;
    OrderedMap<std::string> parameters;
    OrderedMap<StepResult> steps;  // in the order the steps ran
    OrderedMap<std::string> results;
    std::vector<KorvelError> errors;  // in the order recorded

    /// "ok" when no error was recorded, otherwise "nok".
    [[nodiscard]] std::string_view status() const;
};

/// Writes the result document to `out`: pretty JSON with two-space indentation, "{}" and "[]"
/// for empty containers, non-ASCII text as UTF-8, no line feed at the end. Every text is checked
/// first: when one is not valid UTF-8, nothing is written and this fails with `JsonSerialize`.
/// A failed write leaves `out` bad, with the failing write's `errno`, and ends the writing.
[[nodiscard]] std::expected<void, KorvelError> write_document(const ChainResult& result,
                                                              std::ostream& out);

}  // namespace korvel
