#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "korvel/errors.hpp"

namespace korvel {

using MonotonicClock = std::chrono::steady_clock;

/// The limit one script runs under: `seconds` as a `Timeout` reports it, `deadline` as the
/// runner enforces it. Built once, when the step starts, and passed down unchanged.
///
/// Everywhere a limit is a number of whole seconds (a step's `timeout`, a chain's, what is left
/// of a chain's), 0 means none. This is the one place that turns "none" into a number: a script
/// with no limit from either side runs under `kNoLimitSecs`.
struct TimeLimit {
    /// The limit of a script that has none: a day, reported as such when it passes.
    static constexpr std::uint64_t kNoLimitSecs = 86400;

    std::uint64_t seconds = kNoLimitSecs;
    MonotonicClock::time_point deadline;

    /// `seconds` (0 for none) from now.
    [[nodiscard]] static TimeLimit starting_now(std::uint64_t seconds);
    /// The tighter of a step's own limit and what is left of the chain's, starting now.
    [[nodiscard]] static TimeLimit for_step(std::uint64_t step_secs, std::uint64_t chain_budget);
};

/// The tighter of a step's own limit and the chain's remaining budget, in whole seconds; 0 when
/// neither sets one.
[[nodiscard]] std::uint64_t combined_time_limit(std::uint64_t step_limit,
                                                std::uint64_t chain_budget);

/// What is left of the chain's time limit for the step `step_key` after `elapsed` (counted in
/// whole seconds, rounded down): 0 when the chain has no limit, otherwise at least 1. Fails
/// with the `Timeout` that stops the chain when the limit is used up.
[[nodiscard]] std::expected<std::uint64_t, KorvelError> remaining_budget(
    std::uint64_t chain_timeout, std::chrono::nanoseconds elapsed, const std::string& step_key);

/// Whole milliseconds since `start` on the monotonic clock, rounded down.
[[nodiscard]] std::uint64_t elapsed_ms(MonotonicClock::time_point start);

}  // namespace korvel
