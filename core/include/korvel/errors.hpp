#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <variant>

#include "korvel/yaml_error.hpp"

namespace korvel {

class JsonWriter;

/// The one error type of korvel: ten variants, each with a display text and a JSON form.
struct KorvelError {
    /// The chain file could not be read; `source` is the system error (or invalid UTF-8).
    struct Io {
        std::string path;
        std::error_code source;
    };
    /// The chain file is not a valid chain document; `context` is the file name.
    struct YamlParse {
        std::string context;
        YamlError source;
    };
    struct JsonSerialize {
        std::string message;
    };
    struct Validation {
        std::string message;
    };
    struct Execution {
        std::string message;
    };
    struct StepExecution {
        std::string step;
        std::string reason;
    };
    struct TypeConversion {
        std::string expected;
        std::string got;
    };
    struct UnresolvedReference {
        std::string reference;
        std::string context;
    };
    struct Timeout {
        std::string context;
        std::uint64_t timeout_secs;
    };
    struct Runner {
        std::string message;
    };

    using Variant = std::variant<Io, YamlParse, JsonSerialize, Validation, Execution, StepExecution,
                                 TypeConversion, UnresolvedReference, Timeout, Runner>;

    template <typename Kind>
    requires std::is_constructible_v<Variant, Kind&&> KorvelError(Kind&& kind)
        : value(std::forward<Kind>(kind)) {}

    Variant value;

    /// The human-readable message, without a trailing line feed.
    [[nodiscard]] std::string text() const;
    /// The variant's name as it appears in the JSON form ("Io", "YamlParse", ...).
    [[nodiscard]] std::string_view type_name() const;

    template <typename Kind>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<Kind>(value);
    }
    template <typename Kind>
    [[nodiscard]] const Kind& as() const {
        return std::get<Kind>(value);
    }
};

/// The error category of read failures that are not system errors (invalid UTF-8).
const std::error_category& read_error_category();

/// The error code of a file whose content is not valid UTF-8.
std::error_code invalid_utf8_error();

/// A system error as users see it: the system's description, then " (os error N)".
/// Errors of other categories show their own message.
std::string describe_system_error(const std::error_code& error);

/// Writes the JSON form {"type": ..., "data": ...} of `error` as the next value of `writer`.
void write_json(JsonWriter& writer, const KorvelError& error);

}  // namespace korvel
