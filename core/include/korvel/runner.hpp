#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "korvel/errors.hpp"
#include "korvel/interpreter.hpp"
#include "korvel/output_text.hpp"
#include "korvel/run_observer.hpp"

namespace korvel {

/// What a finished script left.
struct RunOutcome {
    /// The exit status (0 to 255), or -1 when a signal ended the script.
    std::int32_t exit_code = 0;
    /// Standard output, decoded and trimmed; absent when nothing is left.
    std::optional<OutputText> stdout;
    /// Standard error, decoded, without noise lines, trimmed; absent when nothing is left.
    std::optional<OutputText> stderr;
};

/// Why a script did not finish, and what it had written on standard output and error until
/// then (decoded and trimmed as in `RunOutcome`), kept when its time limit stopped it.
struct RunFailure {
    KorvelError error;
    std::optional<OutputText> stdout;
    std::optional<OutputText> stderr;
};

/// How a child process ended: by exiting with `exit_status` (0 to 255), or by `signal` when
/// that is not 0.
struct ChildExit {
    int exit_status = 0;
    int signal = 0;
    bool operator==(const ChildExit&) const = default;
};

namespace runner {

/// Deletes the file at the path it holds when it goes out of scope; failures are ignored. A
/// moved-from remover deletes nothing.
class TempRemover {
  public:
    explicit TempRemover(std::string path) : path_(std::move(path)) {}
    TempRemover(TempRemover&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TempRemover& operator=(TempRemover&&) = delete;
    ~TempRemover();

  private:
    std::string path_;
};

/// Builds the outcome from how a child ended and the bytes it wrote on standard output and
/// standard error.
[[nodiscard]] RunOutcome process_result(const ChildExit& exit, OutputText stdout_bytes,
                                        OutputText stderr_bytes);

/// The time limit applied when the caller passes 0.
inline constexpr std::uint64_t kDefaultTimeoutSecs = 86400;

/// Runs `script` (a line feed appended) from a temporary file under `interpreter`, in its own
/// process group, and waits for it. `timeout_secs` 0 means `kDefaultTimeoutSecs`. Fails with
/// `Runner` when the script cannot be prepared or started or a stop signal arrived (see
/// `interrupt`), `Execution` when the child cannot be watched, `Timeout` when the limit passed
/// (keeping what the script had written). On every failure after the start the script and
/// every process it started have been killed (on a stop signal, every process korvel started);
/// after a normal end, processes the script left running in the background are left alone.
/// The temporary file is gone when the call returns. `observer` sees the output as it comes.
[[nodiscard]] std::expected<RunOutcome, RunFailure> run(
    const std::string& script, const Interpreter& interpreter, std::uint64_t timeout_secs,
    RunObserver& observer = RunObserver::none());

}  // namespace runner
}  // namespace korvel
