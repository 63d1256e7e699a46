#pragma once

#include <expected>

#include "korvel/yaml_error.hpp"

namespace korvel::yaml {

/// A value read from the document, or the first error met while reading it: what every reader
/// of a node returns.
template <typename T>
using Read = std::expected<T, YamlError>;

}  // namespace korvel::yaml
