#pragma once

#include "korvel/output_text.hpp"
#include "korvel/runner.hpp"

namespace korvel {

/// How a child process ended: by exiting with `exit_status` (0 to 255), or by `signal` when
/// that is not 0.
struct ChildExit {
    int exit_status = 0;
    int signal = 0;
    bool operator==(const ChildExit&) const = default;
};

namespace runner {

/// Builds the outcome from how a child ended and the bytes it wrote on standard output and
/// standard error.
[[nodiscard]] RunOutcome process_result(const ChildExit& exit, OutputText stdout_bytes,
                                        OutputText stderr_bytes);

}  // namespace runner
}  // namespace korvel
