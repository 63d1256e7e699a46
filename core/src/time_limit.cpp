/*
 * Turns step and chain time limits in seconds into deadlines and tracks how much of a chain's
 * timeout is left before each step. Zero means no limit throughout: a zero chain timeout yields a
 * zero budget, which combined_time_limit treats as no chain limit.
 */
#include "korvel/time_limit.hpp"

#include <algorithm>

namespace korvel {
namespace {

/// Past this a limit is the same as none; it keeps the deadline within the clock's range.
constexpr std::uint64_t kLongestLimitSecs = 100ULL * 365 * 86400;

}  // namespace

TimeLimit TimeLimit::starting_now(std::uint64_t seconds) {
    // A zero request is stored as kNoLimitSecs.
    const std::uint64_t limit = seconds == 0 ? kNoLimitSecs : seconds;
    // The offset is capped near 100 years so that adding it to now() stays within the clock's
    // range; the stored limit keeps the uncapped value.
    return TimeLimit{
        limit, MonotonicClock::now() + std::chrono::seconds(std::min(limit, kLongestLimitSecs))};
}

TimeLimit TimeLimit::for_step(std::uint64_t step_secs, std::uint64_t chain_budget) {
    return starting_now(combined_time_limit(step_secs, chain_budget));
}

std::uint64_t combined_time_limit(std::uint64_t step_limit, std::uint64_t chain_budget) {
    if (step_limit == 0 || chain_budget == 0) {
        return step_limit == 0 ? chain_budget : step_limit;
    }
    return std::min(step_limit, chain_budget);
}

std::expected<std::uint64_t, KorvelError> remaining_budget(std::uint64_t chain_timeout,
                                                           std::chrono::nanoseconds elapsed,
                                                           const std::string& step_key) {
    if (chain_timeout == 0) {
        return 0;
    }
    // Partial seconds are dropped: 9.9 seconds elapsed against a 10-second timeout leaves 1.
    const auto elapsed_secs =
        static_cast<std::uint64_t>(std::chrono::floor<std::chrono::seconds>(elapsed).count());
    // A zero budget would mean no limit, so an exhausted chain is an error instead: 10.2 seconds
    // elapsed against 10 fails here.
    if (elapsed_secs >= chain_timeout) {
        return std::unexpected(
            KorvelError::Timeout{"Chain timed out before step '" + step_key + "'", chain_timeout});
    }
    return chain_timeout - elapsed_secs;
}

// Time since `start`, truncated to whole milliseconds.
std::uint64_t elapsed_ms(MonotonicClock::time_point start) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(MonotonicClock::now() - start)
            .count());
}

}  // namespace korvel
