/*
 * Drives the master side of a pseudo-terminal. type writes keys, and read_some appends what the
 * terminal shows to shown_. await searches only past seen_, so each awaited text must appear after
 * the previous one.
 */
#include "terminal_screen.hpp"

#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace korvel::testing {

TerminalScreen::~TerminalScreen() { ::close(master_); }

void TerminalScreen::type(const std::string& keys) {
    [[maybe_unused]] const ssize_t written = ::write(master_, keys.data(), keys.size());
}

bool TerminalScreen::await(const std::string& text, int seconds) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Each pass reads at most one chunk or waits up to 100 ms, so the deadline is checked between
    // reads.
    while (shown_.find(text, seen_) == std::string::npos) {
        if (std::chrono::steady_clock::now() > give_up || !read_some()) {
            return false;
        }
    }
    // Moves seen_ past the match. For example, awaiting "ab" in "xxab" sets seen_ to 4.
    seen_ = shown_.find(text, seen_) + text.size();
    return true;
}

void TerminalScreen::read_to_end() {
    while (read_some()) {
    }
}

bool TerminalScreen::read_some() {
    pollfd ready{master_, POLLIN, 0};
    // A timeout or a poll error counts as still open, so await keeps going until its deadline.
    if (::poll(&ready, 1, 100) <= 0) {
        return true;
    }
    char chunk[4096];
    const ssize_t count = ::read(master_, chunk, sizeof chunk);
    // End of file or a read error means the other side has closed.
    if (count <= 0) {
        return false;
    }
    shown_.append(chunk, static_cast<std::size_t>(count));
    return true;
}

}  // namespace korvel::testing
