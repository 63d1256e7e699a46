#pragma once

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

  private:
    bool lends_;
};

}  // namespace korvel::runner
