#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include "korvel/errors.hpp"
#include "korvel/output_text.hpp"
#include "korvel/run_observer.hpp"
#include "runner/child_process.hpp"
#include "runner/terminal.hpp"

namespace korvel::runner {

/// Once the script's own process has exited, how long output from processes it left running
/// may still arrive before the pipes are abandoned (those processes are left alone).
inline constexpr std::chrono::milliseconds kBackgroundOutputGrace{150};

/// Most bytes a script may write to standard output and error together. Output is kept in
/// memory (and then in the result document), so a script that prints without end would
/// otherwise exhaust memory long before its time limit.
inline constexpr std::size_t kOutputLimit = std::size_t{1} << 30;

/// Everything an ended child left; the child itself is not reaped yet, unless its time limit
/// stopped it.
struct CollectedOutput {
    ChildExit exit;
    OutputText stdout_bytes;
    OutputText stderr_bytes;
    /// Whether the time limit stopped the child (then `exit` means nothing, and the child's group
    /// has been killed and the child reaped).
    bool timed_out = false;
};

/// The failure returned when `signal` asked korvel to stop while a step ran.
[[nodiscard]] KorvelError interrupted_error(int signal);

/// Drains both pipes of `child` while waiting for it to exit, without delay between events.
/// Returns once the child has ended and its output is in (or the grace period is over).
/// Stops the child's whole group (and reaps it) when `deadline` passes, returning what it wrote
/// until then as `timed_out`; or when a stop signal is pending, failing with
/// `interrupted_error`; or when its output passes `output_limit` bytes, failing with `Runner`.
/// When `terminal` lends, a stop of the child is followed (`TerminalHandoff::follow_stopped_step`);
/// the time limit keeps running meanwhile. `observer` is handed each piece of output as it is
/// read, and waits no longer than its `tick` between calls. Fails with `Execution` when the child cannot be
/// watched or its output not read.
[[nodiscard]] std::expected<CollectedOutput, KorvelError> collect_output(
    SpawnedChild& child, TerminalHandoff& terminal, std::chrono::steady_clock::time_point deadline,
    std::size_t output_limit = kOutputLimit, RunObserver& observer = RunObserver::none());

}  // namespace korvel::runner
