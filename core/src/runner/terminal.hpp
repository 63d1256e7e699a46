#pragma once

#include <sys/types.h>

namespace korvel::runner {

/// Lends the controlling terminal on standard input to a step's process group, as shells do for
/// a foreground job, so the script can read from it and the user's Ctrl-C reaches the script.
/// The child takes the terminal itself before exec (see `spawn_child`), so the script never
/// runs in the background of its terminal; korvel takes the terminal back when this is dropped.
class TerminalHandoff {
  public:
    /// Decides whether to lend: only when standard input is a terminal and korvel's process
    /// group is its foreground.
    TerminalHandoff();
    ~TerminalHandoff();
    TerminalHandoff(const TerminalHandoff&) = delete;
    TerminalHandoff& operator=(const TerminalHandoff&) = delete;

    /// Whether the step's child is to take the terminal.
    [[nodiscard]] bool lends() const { return lends_; }

    /// Answers the stop of the step whose process group is `group` (the user's Ctrl-Z, say) as
    /// a shell answers a stopped foreground job: korvel takes the terminal back and stops
    /// itself, so that the user's shell sees korvel stopped. Once korvel is continued, the
    /// terminal goes back to the step if korvel is in the foreground, and the step's group is
    /// continued. Only for a handoff that `lends`.
    void follow_stopped_step(pid_t group);

  private:
    bool lends_;
    /// Whether the terminal's foreground is the step's group by korvel's doing.
    bool lent_;
};

}  // namespace korvel::runner
