#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "korvel/interpreter.hpp"
#include "korvel/ordered_map.hpp"
#include "korvel/parameter.hpp"
#include "korvel/result_ref.hpp"
#include "korvel/step.hpp"

namespace korvel {

/// A chain document as read from the file: `interpreters` holds only those the file declares.
struct ChainHelper {
    std::optional<std::string> name;
    std::uint64_t timeout = 300;
    OrderedMap<Interpreter> interpreters;
    OrderedMap<Parameter> parameters;
    OrderedMap<Step> steps;
    OrderedMap<ResultRef> results;
};

/// A runnable chain: as `ChainHelper`, with the complete interpreter table.
struct Chain {
    std::optional<std::string> name;
    std::uint64_t timeout = 300;
    OrderedMap<Interpreter> interpreters;
    OrderedMap<Parameter> parameters;
    OrderedMap<Step> steps;
    OrderedMap<ResultRef> results;
};

}  // namespace korvel
