#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace korvel {

/// How long one search may take: a second, plus 100 ns for each byte of its subject, which is
/// a hundred times what scanning a byte costs.
inline std::chrono::steady_clock::time_point search_deadline(std::size_t subject_size) {
    return std::chrono::steady_clock::now() + std::chrono::seconds(1) +
           std::chrono::nanoseconds(100) * subject_size;
}

/// The end of one search, as the loops' iteration checks see it: they come at every iteration,
/// so the clock is read on every 64th check only.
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

/// How many bytes of start positions one call of the engine may try before the search looks at
/// its deadline and at the stop signal. PCRE2 gives each start position its own matching limit,
/// so a pattern that backtracks heavily could cost that limit at every position of a large
/// output; looking between windows bounds the whole search in time, at a cost that does not
/// depend on how many positions could start a match. Where attempts are cheap the window
/// doubles, so that the looks cost nothing against the scan; where they backtrack for long, it
/// shrinks, down to one position, to keep a window near a millisecond.
class SearchWindow {
  public:
    /// A window for PCRE2's interpreter, which looks for a match's first character past the
    /// window's end before it stops: fitted to time, windows would shrink where that character
    /// is rare and pay for the look each time. Its windows double whatever they take, so the
    /// looks add up to a few scans of the subject, and a search overruns its deadline by at
    /// most the time it took until the last window.
    [[nodiscard]] static SearchWindow doubling() {
        SearchWindow window;
        window.fitted_ = false;
        return window;
    }

    [[nodiscard]] std::size_t bytes() const { return bytes_; }

    /// Fits the next window to the time the last one took.
    void took(std::chrono::nanoseconds time) {
        if (!fitted_) {
            bytes_ *= 2;
            return;
        }
        if (time < target) {
            bytes_ = std::min(2 * bytes_, largest);
        } else {
            bytes_ = std::max<std::size_t>(1, bytes_ * static_cast<std::size_t>(target.count()) /
                                                  static_cast<std::size_t>(time.count()));
        }
    }

  private:
    static constexpr std::chrono::nanoseconds target = std::chrono::milliseconds(1);
    static constexpr std::size_t largest = 64 * 1024;

    std::size_t bytes_ = 64;
    bool fitted_ = true;
};

}  // namespace korvel
