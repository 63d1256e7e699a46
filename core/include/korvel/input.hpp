#pragma once

#include <string>
#include <variant>

#include "korvel/data_type.hpp"
#include "korvel/yaml_value.hpp"

namespace korvel {

/// A step input: a reference to a parameter or an earlier output, or a literal typed value.
struct Input {
    struct Ref {
        std::string ref;
    };
    struct Inline {
        DataType type = DataType::String;
        YamlValue value;
    };
    std::variant<Ref, Inline> form;
};

}  // namespace korvel
