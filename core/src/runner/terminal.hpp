#pragma once

#include <sys/types.h>

namespace korvel::runner {

/// Lends the controlling terminal on standard input to a step's process group, as shells do for
/// a foreground job, so the script can read from it and the user's Ctrl-C reaches the script.
/// Takes the terminal back when destroyed. Does nothing when standard input is not a terminal
/// or korvel is not the terminal's foreground process group.
class TerminalHandoff {
  public:
    TerminalHandoff() = default;
    ~TerminalHandoff();
    TerminalHandoff(const TerminalHandoff&) = delete;
    TerminalHandoff& operator=(const TerminalHandoff&) = delete;

    /// Makes `group` the terminal's foreground process group, if korvel holds that place.
    void hand_to(pid_t group);

  private:
    bool handed_ = false;
};

}  // namespace korvel::runner
