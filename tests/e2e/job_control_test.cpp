#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

/// An interactive bash on a pseudo-terminal of its own, as a user's shell with job control.
class InteractiveShell {
  public:
    InteractiveShell() {
        pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            ::setenv("PS1", "$ ", 1);
            ::setenv("TERM", "dumb", 1);
            ::execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", nullptr);
            ::_exit(127);
        }
    }
    ~InteractiveShell() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(master_);
    }
    InteractiveShell(const InteractiveShell&) = delete;
    InteractiveShell& operator=(const InteractiveShell&) = delete;

    void type(const std::string& keys) {
        [[maybe_unused]] const ssize_t written = ::write(master_, keys.data(), keys.size());
    }

    /// Reads what the terminal shows until `text` appears after everything awaited before, or
    /// until `seconds` pass; returns whether it appeared.
    bool await(const std::string& text, int seconds = 10) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (screen_.find(text, seen_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > give_up) {
                return false;
            }
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 100) > 0) {
                char chunk[4096];
                const ssize_t count = ::read(master_, chunk, sizeof chunk);
                if (count <= 0) {
                    return false;
                }
                screen_.append(chunk, static_cast<std::size_t>(count));
            }
        }
        seen_ = screen_.find(text, seen_) + text.size();
        return true;
    }

    [[nodiscard]] const std::string& screen() const { return screen_; }

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::string screen_;
    std::size_t seen_ = 0;
};

// In a pipeline, Ctrl-Z during a step once stopped korvel alone: the shell, waiting for the
// whole job to stop, never took the terminal back.
TEST(JobControl, CtrlZStopsAPipelineAndFgResumesIt) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", R"(steps:
  a:
    type: bash
    script: echo started; sleep 2; echo resumed
)");
    InteractiveShell shell;
    ASSERT_TRUE(shell.await("$ ")) << shell.screen();
    shell.type(std::string(KORVEL_BINARY) + " " + chain + " | cat\n");
    // The step is under way by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    shell.type("\x1a");
    ASSERT_TRUE(shell.await("Stopped")) << shell.screen();
    ASSERT_TRUE(shell.await("$ ")) << shell.screen();
    shell.type("fg\n");
    EXPECT_TRUE(shell.await("\"stdout\": \"started\\nresumed\"")) << shell.screen();
    EXPECT_TRUE(shell.await("\"status\": \"ok\"")) << shell.screen();
    EXPECT_TRUE(shell.await("$ ")) << shell.screen();
}

}  // namespace
}  // namespace korvel::testing
