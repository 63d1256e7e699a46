#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "korvel/errors.hpp"

namespace korvel {

/// What is left of the chain's time limit for the step `step_key` after `elapsed` (counted in
/// whole seconds, rounded down): 0 when the chain has no limit, otherwise at least 1. Fails
/// with the `Timeout` that stops the chain when the limit is used up.
[[nodiscard]] inline std::expected<std::uint64_t, KorvelError> remaining_budget(
    std::uint64_t chain_timeout, std::chrono::nanoseconds elapsed, const std::string& step_key) {
    if (chain_timeout == 0) {
        return 0;
    }
    const auto elapsed_secs =
        static_cast<std::uint64_t>(std::chrono::floor<std::chrono::seconds>(elapsed).count());
    if (elapsed_secs >= chain_timeout) {
        return std::unexpected(
            KorvelError::Timeout{"Chain timed out before step '" + step_key + "'", chain_timeout});
    }
    return chain_timeout - elapsed_secs;
}

}  // namespace korvel
