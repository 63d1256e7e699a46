#pragma once

#include <optional>
#include <string>

namespace korvel::interrupt {

/// Catches SIGINT, SIGTERM and SIGHUP for the rest of the process: each is only recorded (the
/// first one wins) and announced by a byte on a pipe that `wake_fd` reads; one that was ignored
/// when korvel started stays ignored. Also restores the default SIGCHLD disposition and ignores
/// SIGXFSZ. Call once, at start.
void install_handlers();

/// The signal that asked korvel to stop, if one has arrived (or was recorded) since start.
[[nodiscard]] std::optional<int> pending_signal();

/// Records `signal` as if it had been caught; used when a step was ended by the user's SIGINT,
/// which the terminal sent to the step rather than to korvel.
void record_signal(int signal);

/// The read end of the pipe that becomes readable once a signal is pending: non-blocking,
/// close-on-exec, never drained. -1 before `install_handlers`.
[[nodiscard]] int wake_fd();

/// Waits until `fd` is ready for `events` (poll's POLLIN or POLLOUT; a hang-up or error counts
/// as ready, for the next read or write to report) or a stop signal is pending. Returns false,
/// with errno EINTR, on the signal; the wait itself never restarts past one.
[[nodiscard]] bool await_ready(int fd, short events);

/// The signal's conventional name, such as "SIGTERM".
[[nodiscard]] std::string signal_name(int signal);

}  // namespace korvel::interrupt
