#pragma once

#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvel {

/// The callout PCRE2 meets at the start of every attempt to match at a position. PCRE2 gives
/// each start position its own matching limit, so a pattern that backtracks heavily could cost
/// that limit at every position of a large output; the callout bounds the whole search in time.
inline constexpr std::uint32_t kStartCallout = 0;
inline constexpr std::string_view kStartCalloutText = "(?C0)";

/// How long one search may take: a second, plus 100 ns for each byte of its subject, which is
/// a hundred times what scanning a byte costs.
inline std::chrono::steady_clock::time_point search_deadline(std::size_t subject_size) {
    return std::chrono::steady_clock::now() + std::chrono::seconds(1) +
           std::chrono::nanoseconds(100) * subject_size;
}

/// The end of one search. Checks come at every start position and every loop iteration, so the
/// clock is read on every 64th check only.
class SearchDeadline {
  public:
    SearchDeadline() = default;
    explicit SearchDeadline(std::chrono::steady_clock::time_point at) : at_(at) {}

    /// Whether the deadline has passed, read from the coarse clock: it costs a few nanoseconds,
    /// and its few milliseconds of resolution do not matter against a second.
    [[nodiscard]] bool passed() const { return coarse_now() > at_; }

    /// True on every 64th call only: when a check that comes far more often should look.
    [[nodiscard]] bool now_and_then() { return ++calls_ % 64 == 0; }

  private:
    static std::chrono::steady_clock::time_point coarse_now() {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return std::chrono::steady_clock::time_point(std::chrono::seconds(now.tv_sec) +
                                                     std::chrono::nanoseconds(now.tv_nsec));
    }

    std::chrono::steady_clock::time_point at_ = std::chrono::steady_clock::time_point::max();
    std::uint32_t calls_ = 0;
};

}  // namespace korvel
