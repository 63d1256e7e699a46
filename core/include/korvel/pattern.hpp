#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class SearchWindow;

/// Byte offsets `[begin, end)` into a subject.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;

    friend bool operator==(const Span&, const Span&) = default;
};

/// One match of a `Pattern`: the spans of its groups by number.
struct Match {
    /// Index 0 is the whole match and is always set; a group that took no part in the match is
    /// empty.
    std::vector<std::optional<Span>> groups;

    /// The span of the whole match.
    [[nodiscard]] Span whole() const { return *groups.front(); }
};

/// A compiled regular expression in korvel's pattern syntax (used for output capture and input
/// placeholders). Move-only; owns its compiled code.
class Pattern {
  public:
    /// Largest compiled size accepted, in bytes: the most that PCRE2's internal offsets, as
    /// Debian builds it, can address.
    static constexpr std::size_t size_limit = 64 * 1024;
    /// Fewest steps of backtracking an attempt at one start position may take before it is
    /// abandoned; a larger subject allows proportionally more.
    static constexpr std::uint32_t match_limit = 10'000'000;
    /// Most memory, in KiB, one search may use to remember backtracking points.
    static constexpr std::uint32_t heap_limit_kib = 256 * 1024;

    /// Compiles `pattern`. On failure returns the full description of the fault: either the
    /// multi-line "regex parse error:" text with a marker under the fault, or the size-limit text.
    [[nodiscard]] static std::expected<Pattern, std::string> compile(std::string_view pattern);

    Pattern(Pattern&&) noexcept;
    Pattern& operator=(Pattern&&) noexcept;
    ~Pattern();

    /// The leftmost match that starts at or after byte `start` of `subject`, or no value. `subject`
    /// must be valid UTF-8 and `start` must lie on a character boundary. Fails, with a text naming
    /// the pattern, when the search exceeds the matching limits, takes longer than a second
    /// plus 100 ns per byte of `subject`, or a stop signal arrives (see `interrupt`).
    [[nodiscard]] std::expected<std::optional<Match>, std::string> find(
        std::string_view subject, std::size_t start = 0) const;

    /// Every match of `subject` from left to right, without overlaps; after an empty match the
    /// search resumes one character further on. Preconditions and failures as for `find`.
    [[nodiscard]] std::expected<std::vector<Match>, std::string> find_all(
        std::string_view subject) const;

    /// The match that starts exactly at byte `at` of `subject`, or no value. No time budget
    /// applies, so this is for patterns whose attempt reads each byte at most a few times (the
    /// placeholder form); it fails, as `find` does, past the memory limit or at a stop signal.
    [[nodiscard]] std::expected<std::optional<Match>, std::string> match_at(
        std::string_view subject, std::size_t at) const;

    /// Number of capturing groups (plain and named), not counting the whole match.
    [[nodiscard]] std::size_t capture_count() const;

    /// The pattern as it was written.
    [[nodiscard]] const std::string& source() const;

  private:
    /// As `find`, giving up with the limit failure once `deadline` has passed.
    [[nodiscard]] std::expected<std::optional<Match>, std::string> find_before(
        std::string_view subject, std::size_t start,
        std::chrono::steady_clock::time_point deadline) const;
    /// One call of the engine for a match starting from `start` up to `last_start`, with PCRE2
    /// match `options`; returns PCRE2's result code.
    [[nodiscard]] int search_once(std::string_view subject, std::size_t start,
                                  std::size_t last_start,
                                  std::chrono::steady_clock::time_point deadline,
                                  std::uint32_t options) const;
    /// JIT-compiles the pattern at its first search.
    void prepare_jit() const;
    /// The window a search starts with, as suits the engine that runs it.
    [[nodiscard]] SearchWindow fresh_window() const;
    /// The answer for PCRE2's `result` of the last search.
    [[nodiscard]] std::expected<std::optional<Match>, std::string> read_result(int result) const;

    struct Compiled;
    explicit Pattern(std::unique_ptr<Compiled> compiled);

    std::unique_ptr<Compiled> compiled_;
};

}  // namespace korvel
