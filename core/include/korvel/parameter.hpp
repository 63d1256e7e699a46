#pragma once

#include "korvel/data_type.hpp"
#include "korvel/yaml_value.hpp"

namespace korvel {

/// A chain parameter: a YAML value with its declared type.
struct Parameter {
    DataType type = DataType::String;
    YamlValue value;
};

}  // namespace korvel
