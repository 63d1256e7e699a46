#pragma once

#include <array>
#include <chrono>
#include <ostream>
#include <string>

#include "cli/palette.hpp"
#include "korvel/run_observer.hpp"

namespace korvel::cli {

/// How steps are shown while a chain runs.
enum class ProgressStyle {
    /// Not at all.
    None,
    /// One line per finished step and a final line, without cursor movement (logs).
    Plain,
    /// As `Plain`, and a line for the running step that is redrawn in place (terminals).
    Live,
};

/// Shows a chain run on standard error as it happens: progress lines in `style`, and with
/// `stream` each line a step writes, its key in front. A partial line (a prompt) is shown once
/// no more has come for a short pause. Everything goes out in whole writes, and the running
/// step's line is cleared before anything else is written, so the two never mix.
class LiveReport final : public RunObserver {
  public:
    /// Writes on `err`; when `fd` (the descriptor behind `err`) is given, straight to `fd`
    /// instead, waiting while it takes no more but not past a stop signal.
    LiveReport(std::ostream& err, ProgressStyle style, bool stream, Palette colour, int fd = -1);

    void step_started(const std::string& key, const Step& step) override;
    void step_output(OutputStream stream, std::string_view bytes) override;
    void step_waiting() override;
    void step_finished(const std::string& key, const StepResult& result) override;
    void chain_finished(const ChainResult& result) override;
    [[nodiscard]] std::chrono::milliseconds tick() const override;

    /// Leaves the terminal tidy after a run that ended early (a stop signal): the running
    /// step's line cleared, a partial line ended.
    void close();

  private:
    using Clock = std::chrono::steady_clock;

    /// Writes the running step's line, replacing what it showed before.
    void draw_live_line(std::string& text);
    /// Removes the running step's line, and ends a partial line, before other text.
    void make_room(std::string& text);
    /// Adds the complete lines waiting in `stream`'s buffer to `text`.
    void take_lines(std::size_t stream, std::string& text);
    /// Adds what waits in `stream`'s buffer, a partial line, to `text`.
    void take_partial(std::size_t stream, std::string& text);
    void write(const std::string& text);
    /// Writes `text` to `fd_` in pieces a pipe takes whole once it has room; drops the rest at a
    /// stop signal or a failed write.
    void write_to_descriptor(std::string_view text);

    std::ostream& err_;
    int fd_;
    ProgressStyle style_;
    bool stream_;
    Palette colour_;
    std::string label_;
    std::string prefix_;
    Clock::time_point started_;
    std::array<std::string, 2> pending_;
    std::array<Clock::time_point, 2> pending_since_;
    /// Whether the running step's line is on the screen, and the seconds it shows.
    bool live_shown_ = false;
    long long live_seconds_ = -1;
    /// The stream whose partial line was written last, its line not yet ended; -1 for none.
    int open_stream_ = -1;
};

}  // namespace korvel::cli
