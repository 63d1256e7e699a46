#include "runner/output_collector.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <optional>

#include "korvel/interrupt.hpp"
#include "runner/descendants.hpp"

namespace korvel::runner {
namespace {

using Clock = std::chrono::steady_clock;

/// Where pidfds are missing, how often the child is asked whether it has exited.
constexpr std::chrono::milliseconds kFallbackPollInterval{10};
/// While the child holds the terminal, how often it is asked whether it has stopped: a pidfd
/// tells of the exit only, and a prompt answer to Ctrl-Z needs no more than this.
constexpr std::chrono::milliseconds kStopCheckInterval{50};
/// The longest wait without looking for orphans that came back to korvel and ended, so that
/// a step which leaves many short-lived processes behind piles up no zombies.
constexpr std::chrono::milliseconds kOrphanReapInterval{1000};
/// The capacity of a default pipe: one read takes all that can be waiting.
constexpr std::size_t kReadChunk = 64 * 1024;

std::error_code last_error() { return {errno, std::system_category()}; }

KorvelError execution_failure(std::string_view what, const std::error_code& error) {
    return KorvelError::Execution{std::string(what) + describe_system_error(error)};
}

struct Stream {
    UniqueFd* fd;
    OutputText bytes;
    OutputStream which;
};

/// One read of what `stream` has ready, straight into the end of its bytes, shown to
/// `observer`; closes it at end of file.
std::expected<void, std::error_code> read_ready(Stream& stream, RunObserver& observer) {
    char* room = stream.bytes.room(kReadChunk);
    const ssize_t count = ::read(stream.fd->get(), room, kReadChunk);
    if (count < 0) {
        if (errno == EINTR || errno == EAGAIN) {
            return {};
        }
        return std::unexpected(last_error());
    }
    if (count == 0) {
        stream.fd->reset();
    }
    stream.bytes.extend(static_cast<std::size_t>(count));
    if (count > 0) {
        observer.step_output(stream.which, std::string_view(room, static_cast<std::size_t>(count)));
    }
    return {};
}

/// The bytes of `stream`, handed over. A short output gives back the room its read took, as
/// a chain of many steps keeps every output until its document is written.
OutputText kept(Stream& stream) {
    if (stream.bytes.size() < kReadChunk) {
        stream.bytes.shrink();
    }
    return std::move(stream.bytes);
}

int poll_timeout_ms(Clock::time_point now, Clock::time_point until,
                    std::chrono::milliseconds longest) {
    const auto wait = std::min(
        std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, Clock::duration{})),
        longest);
    return static_cast<int>(std::min<std::int64_t>(wait.count(), INT_MAX));
}

/// The watch over one child: its streams, and how it ended once it has.
class Watch {
  public:
    Watch(SpawnedChild& child, TerminalHandoff& terminal, Clock::time_point deadline,
          std::size_t output_limit, RunObserver& observer)
        : child_(child),
          terminal_(terminal),
          deadline_(deadline),
          output_limit_(output_limit),
          observer_(observer),
          streams_{Stream{&child.stdout_pipe, {}, OutputStream::Stdout},
                   Stream{&child.stderr_pipe, {}, OutputStream::Stderr}} {}

    std::expected<CollectedOutput, KorvelError> run();

  private:
    /// Waits for the next event (output, the child's end, a signal, a time limit) and handles it.
    std::expected<void, KorvelError> step(Clock::time_point now);
    std::expected<void, KorvelError> check_exit();
    std::expected<void, KorvelError> check_stop();
    /// Kills the child at its time limit and keeps what it had written by then.
    CollectedOutput stop_at_time_limit();
    [[nodiscard]] bool streams_closed() const { return !*streams_[0].fd && !*streams_[1].fd; }
    [[nodiscard]] bool over_limit() const {
        return streams_[0].bytes.size() + streams_[1].bytes.size() > output_limit_;
    }

    SpawnedChild& child_;
    TerminalHandoff& terminal_;
    Clock::time_point deadline_;
    std::size_t output_limit_;
    RunObserver& observer_;
    std::array<Stream, 2> streams_;
    std::optional<ChildExit> exit_;
    Clock::time_point give_up_output_at_;
};

std::expected<CollectedOutput, KorvelError> Watch::run() {
    for (;;) {
        if (const auto signal = interrupt::pending_signal()) {
            child_.process.kill_group_and_reap();
            return std::unexpected(interrupted_error(*signal));
        }
        const Clock::time_point now = Clock::now();
        if (exit_ && (streams_closed() || now >= give_up_output_at_)) {
            return CollectedOutput{*exit_, kept(streams_[0]), kept(streams_[1])};
        }
        if (!exit_ && now >= deadline_) {
            return stop_at_time_limit();
        }
        reap_orphans(child_.process.pid());
        observer_.step_waiting();
        if (auto handled = step(now); !handled) {
            return std::unexpected(std::move(handled.error()));
        }
        if (over_limit()) {
            child_.process.kill_group_and_reap();
            return std::unexpected(KorvelError::Runner{"Script output exceeds the limit of " +
                                                       std::to_string(output_limit_) + " bytes"});
        }
    }
}

std::expected<void, KorvelError> Watch::step(Clock::time_point now) {
    const bool fallback = !exit_ && child_.process.pidfd() < 0;
    const bool watch_stops = !exit_ && terminal_.lends();
    std::chrono::milliseconds longest_wait = fallback      ? kFallbackPollInterval
                                             : watch_stops ? kStopCheckInterval
                                                           : kOrphanReapInterval;
    if (const auto tick = observer_.tick(); tick.count() > 0) {
        longest_wait = std::min(longest_wait, tick);
    }
    // Negative descriptors (closed streams, an ended child, no signal pipe) are skipped by poll.
    std::array<pollfd, 4> watched = {{
        {streams_[0].fd->get(), POLLIN, 0},
        {streams_[1].fd->get(), POLLIN, 0},
        {exit_ ? -1 : child_.process.pidfd(), POLLIN, 0},
        {interrupt::wake_fd(), POLLIN, 0},
    }};
    const Clock::time_point until = exit_ ? give_up_output_at_ : deadline_;
    if (::poll(watched.data(), watched.size(), poll_timeout_ms(now, until, longest_wait)) < 0) {
        if (errno == EINTR) {
            return {};
        }
        return std::unexpected(execution_failure("Failed to check process: ", last_error()));
    }
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        if (watched[i].revents == 0) {
            continue;
        }
        if (auto read = read_ready(streams_[i], observer_); !read) {
            return std::unexpected(
                execution_failure("Failed to wait for process output: ", read.error()));
        }
    }
    if (fallback || watched[2].revents != 0) {
        if (auto checked = check_exit(); !checked) {
            return checked;
        }
    }
    if (watch_stops && !exit_) {
        return check_stop();
    }
    return {};
}

std::expected<void, KorvelError> Watch::check_exit() {
    auto exit = child_.process.peek_exit();
    if (!exit) {
        return std::unexpected(execution_failure("Failed to check process: ", exit.error()));
    }
    if (*exit) {
        exit_ = **exit;
        give_up_output_at_ = Clock::now() + kBackgroundOutputGrace;
    }
    return {};
}

CollectedOutput Watch::stop_at_time_limit() {
    child_.process.kill_group_and_reap();
    // What the script wrote just before its end may still wait in the pipes. Processes it
    // started may hold them open and keep writing, so this takes only what is there now.
    for (Stream& stream : streams_) {
        while (*stream.fd && !over_limit()) {
            const std::size_t before = stream.bytes.size();
            if (!read_ready(stream, observer_) || stream.bytes.size() == before) {
                break;
            }
        }
    }
    return CollectedOutput{{}, kept(streams_[0]), kept(streams_[1]), true};
}

std::expected<void, KorvelError> Watch::check_stop() {
    auto stopped = child_.process.take_stop();
    if (!stopped) {
        return std::unexpected(execution_failure("Failed to check process: ", stopped.error()));
    }
    if (*stopped) {
        terminal_.follow_stopped_step(child_.process.pid());
    }
    return {};
}

}  // namespace

KorvelError interrupted_error(int signal) {
    return KorvelError::Runner{"Interrupted by signal " + interrupt::signal_name(signal)};
}

std::expected<CollectedOutput, KorvelError> collect_output(SpawnedChild& child,
                                                           TerminalHandoff& terminal,
                                                           Clock::time_point deadline,
                                                           std::size_t output_limit,
                                                           RunObserver& observer) {
    return Watch(child, terminal, deadline, output_limit, observer).run();
}

}  // namespace korvel::runner
