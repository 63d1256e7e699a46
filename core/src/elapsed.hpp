#pragma once

#include <chrono>
#include <cstdint>

namespace korvel {

using MonotonicClock = std::chrono::steady_clock;

/// Whole milliseconds since `start` on the monotonic clock, rounded down.
[[nodiscard]] inline std::uint64_t elapsed_ms(MonotonicClock::time_point start) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(MonotonicClock::now() - start)
            .count());
}

}  // namespace korvel
