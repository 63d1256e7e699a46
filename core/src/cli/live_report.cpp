#include "cli/live_report.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>

#include "cli/terminal_stream.hpp"
#include "korvel/interrupt.hpp"
#include "korvel/step.hpp"

namespace korvel::cli {
namespace {

/// How long a partial line waits for the rest of it before it is shown as it is.
constexpr std::chrono::milliseconds kPartialLinePause{200};
/// How often the running step's line and waiting partial lines are looked at.
constexpr std::chrono::milliseconds kTick{100};
constexpr std::string_view kClearLine = "\r\x1b[K";

/// "0.4s", "12.0s", "2m05s".
std::string duration_text(std::uint64_t ms) {
    char text[32];
    if (ms < 60'000) {
        std::snprintf(text, sizeof text, "%llu.%llus", static_cast<unsigned long long>(ms / 1000),
                      static_cast<unsigned long long>(ms % 1000 / 100));
    } else {
        const auto seconds = static_cast<unsigned long long>(ms / 1000);
        std::snprintf(text, sizeof text, "%llum%02llus", seconds / 60, seconds % 60);
    }
    return text;
}

/// `text` with control characters as spaces: a line break or an escape in a key or a name
/// would break the line it is shown on.
std::string printable(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = ' ';
        }
    }
    return text;
}

/// "12s", "2m05s".
std::string seconds_text(long long seconds) {
    return seconds < 60 ? std::to_string(seconds) + "s"
                        : std::to_string(seconds / 60) + "m" + (seconds % 60 < 10 ? "0" : "") +
                              std::to_string(seconds % 60) + "s";
}

/// Columns of the terminal on standard error; 80 when it does not say.
std::size_t terminal_width() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

/// `line` cut to fewer characters than `width`: a line that wrapped could not be cleared in
/// place. Characters are counted as UTF-8 sequences, which is right for most text.
std::string fitted(std::string line, std::size_t width) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool starts_character = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        if (starts_character && ++characters >= width) {
            line.resize(i);
            break;
        }
    }
    return line;
}

std::string_view outcome_of(const StepResult& result) {
    if (!result.error) {
        return "ok";
    }
    return result.error->is<KorvelError::Timeout>() ? "timed out" : "failed";
}

}  // namespace

LiveReport::LiveReport(std::ostream& err, ProgressStyle style, bool stream, Palette colour,
                       int fd)
    : err_(err), fd_(fd), style_(style), stream_(stream), colour_(colour) {}

std::chrono::milliseconds LiveReport::tick() const {
    return stream_ || style_ == ProgressStyle::Live ? kTick : std::chrono::milliseconds::zero();
}

void LiveReport::step_started(const std::string& key, const Step& step) {
    const std::string shown_key = printable(key);
    label_ = step.name ? shown_key + " (" + printable(*step.name) + ")" : shown_key;
    prefix_ = shown_key + " | ";
    started_ = Clock::now();
    live_seconds_ = -1;
    std::string text;
    draw_live_line(text);
    write(text);
}

void LiveReport::step_output(OutputStream stream, std::string_view bytes) {
    if (!stream_) {
        return;
    }
    const auto index = static_cast<std::size_t>(stream);
    if (pending_[index].empty()) {
        pending_since_[index] = Clock::now();
    }
    pending_[index].append(bytes);
    if (bytes.find('\n') == std::string_view::npos) {
        return;
    }
    std::string text;
    take_lines(index, text);
    draw_live_line(text);
    write(text);
}

void LiveReport::step_waiting() {
    std::string text;
    for (std::size_t index = 0; index < pending_.size(); ++index) {
        if (!pending_[index].empty() && Clock::now() - pending_since_[index] >= kPartialLinePause) {
            take_partial(index, text);
        }
    }
    draw_live_line(text);
    write(text);
}

void LiveReport::step_finished(const std::string&, const StepResult& result) {
    std::string text;
    for (std::size_t index = 0; index < pending_.size(); ++index) {
        take_lines(index, text);
        if (!pending_[index].empty()) {
            take_partial(index, text);
        }
    }
    make_room(text);
    // A run that a stop signal ends goes quietly; its step did not fail of itself.
    if (style_ != ProgressStyle::None && !interrupt::pending_signal()) {
        const std::string_view outcome = outcome_of(result);
        text += outcome == "ok" ? colour_.green : colour_.red;
        text.append(outcome).append(colour_.reset);
        text += "  " + label_ + "  " + duration_text(result.duration_ms) + "  exit " +
                std::to_string(result.exit_code) + "\n";
    }
    label_.clear();
    write(text);
}

void LiveReport::chain_finished(const ChainResult& result) {
    if (style_ == ProgressStyle::None) {
        return;
    }
    std::string text;
    make_room(text);
    const bool ok = result.errors.empty();
    text += colour_.bold;
    text += ok ? colour_.green : colour_.red;
    text.append(result.status()).append(colour_.reset);
    const std::size_t steps = result.steps.size();
    text += ": " + std::to_string(steps) + (steps == 1 ? " step" : " steps") + " run in " +
            duration_text(result.duration_ms) + "\n";
    write(text);
}

void LiveReport::close() {
    std::string text;
    make_room(text);
    label_.clear();
    write(text);
}

void LiveReport::draw_live_line(std::string& text) {
    // A partial line stays where it is: it is often a prompt, with the user's answer to come.
    if (style_ != ProgressStyle::Live || label_.empty() || open_stream_ >= 0) {
        return;
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count();
    // Whatever else is written first takes the line away (`make_room`), so a line still shown
    // is the last thing on the screen.
    if (live_shown_) {
        // A step running an editor or a pager owns the screen; the line waits until it ends.
        if (seconds == live_seconds_ || !is_in_line_mode(STDERR_FILENO)) {
            return;
        }
        text += kClearLine;
    }
    live_seconds_ = seconds;
    text += fitted("running " + label_ + " " + seconds_text(seconds), terminal_width());
    live_shown_ = true;
}

void LiveReport::make_room(std::string& text) {
    if (live_shown_) {
        text += kClearLine;
        live_shown_ = false;
    }
    if (open_stream_ >= 0) {
        text += '\n';
        open_stream_ = -1;
    }
}

void LiveReport::take_lines(std::size_t stream, std::string& text) {
    std::string& pending = pending_[stream];
    const std::size_t last = pending.rfind('\n');
    if (last == std::string::npos) {
        return;
    }
    std::size_t begin = 0;
    if (open_stream_ == static_cast<int>(stream)) {
        // The rest of the line shown in part before.
        const std::size_t end = pending.find('\n');
        text.append(pending, 0, end + 1);
        open_stream_ = -1;
        begin = end + 1;
    }
    if (begin <= last) {
        make_room(text);
    }
    while (begin <= last) {
        const std::size_t end = pending.find('\n', begin);
        text += prefix_;
        text.append(pending, begin, end + 1 - begin);
        begin = end + 1;
    }
    pending.erase(0, last + 1);
    pending_since_[stream] = Clock::now();
}

void LiveReport::take_partial(std::size_t stream, std::string& text) {
    if (open_stream_ != static_cast<int>(stream)) {
        make_room(text);
        text += prefix_;
        open_stream_ = static_cast<int>(stream);
    }
    text += pending_[stream];
    pending_[stream].clear();
}

void LiveReport::write(const std::string& text) {
    if (text.empty()) {
        return;
    }
    // While a step holds the terminal korvel writes from the background, which a terminal
    // set to `tostop` answers with SIGTTOU, stopping korvel; blocked, the write goes through.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    if (fd_ >= 0) {
        write_to_descriptor(text);
    } else {
        err_.write(text.data(), static_cast<std::streamsize>(text.size()));
        err_.flush();
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void LiveReport::write_to_descriptor(std::string_view text) {
    while (!text.empty()) {
        // A blocking write restarts after a stop signal; the wait before it does not. Once a
        // stop signal has come, what tidies the terminal goes out only if it can at once.
        if (interrupt::pending_signal()) {
            pollfd ready{fd_, POLLOUT, 0};
            if (::poll(&ready, 1, 0) <= 0) {
                return;
            }
        } else if (!interrupt::await_ready(fd_, POLLOUT)) {
            continue;
        }
        const ssize_t written =
            ::write(fd_, text.data(), std::min<std::size_t>(text.size(), PIPE_BUF));
        if (written < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
        text.remove_prefix(written > 0 ? static_cast<std::size_t>(written) : 0);
    }
}

}  // namespace korvel::cli
