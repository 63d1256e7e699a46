#pragma once

#include <string>

#include "korvel/data_type.hpp"

namespace korvel {

/// A value captured from a step's standard output by the first group of `pattern`.
struct Output {
    std::string pattern;
    DataType type = DataType::String;
};

}  // namespace korvel
