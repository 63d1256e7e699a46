#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "korvel/input.hpp"
#include "korvel/ordered_map.hpp"
#include "korvel/output.hpp"

namespace korvel {

/// One step of a chain: a script run by the interpreter named in `type`.
struct Step {
    std::optional<std::string> name;
    std::uint64_t timeout = 60;
    OrderedMap<Input> inputs;
    std::string type;
    std::string script;
    OrderedMap<Output> outputs;
};

}  // namespace korvel
