#pragma once

#include <string>

namespace korvel::testing {

/// The master side of a pseudo-terminal, as the user's screen and keyboard: what the terminal
/// has shown so far, and keys typed into it. Owns the descriptor.
class TerminalScreen {
  public:
    explicit TerminalScreen(int master) : master_(master) {}
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    void type(const std::string& keys);

    /// Reads what the terminal shows until `text` appears after everything awaited before, or
    /// until `seconds` pass; returns whether it appeared.
    bool await(const std::string& text, int seconds = 10);

    /// Reads until the other side has closed the terminal.
    void read_to_end();

    [[nodiscard]] const std::string& shown() const { return shown_; }

  private:
    /// One read of the terminal, waiting up to 100 ms; false once the other side has closed it.
    bool read_some();

    int master_;
    std::string shown_;
    std::size_t seen_ = 0;
};

}  // namespace korvel::testing
