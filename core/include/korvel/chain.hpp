#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "korvel/errors.hpp"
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

    /// The chain of `helper`, whose records it takes over; its interpreter table holds the
    /// built-in interpreters, each replaced whole, in its place, by a declared one of the same
    /// name, followed by the other declared ones.
    [[nodiscard]] static Chain from(ChainHelper helper);

    /// The interpreter named exactly by `step.type`, owned by this chain. Fails with
    /// `Validation` "Unknown interpreter '{type}' in step '{step_key}'".
    [[nodiscard]] std::expected<std::reference_wrapper<const Interpreter>, KorvelError>
    lookup_interpreter(const Step& step, const std::string& step_key) const;
};

}  // namespace korvel
