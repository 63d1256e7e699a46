#pragma once

#include <optional>
#include <string>

#include "korvel/yaml_error.hpp"

namespace korvel::check {

enum class Severity { Error, Warning };

/// One problem found by checking a chain file, with its place in the file when known.
struct Diagnostic {
    Severity severity = Severity::Error;
    std::optional<Mark> mark;
    std::string message;
};

}  // namespace korvel::check
