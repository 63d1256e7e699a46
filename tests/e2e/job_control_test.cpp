#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "run_korvel.hpp"
#include "terminal_screen.hpp"

namespace korvel::testing {
namespace {

/// An interactive bash on a pseudo-terminal of its own, as a user's shell with job control.
class InteractiveShell {
  public:
    InteractiveShell() {
        int master = -1;
        pid_ = ::forkpty(&master, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            ::setenv("PS1", "$ ", 1);
            ::setenv("TERM", "dumb", 1);
            ::execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", nullptr);
            ::_exit(127);
        }
        terminal_.emplace(master);
    }
    ~InteractiveShell() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    InteractiveShell(const InteractiveShell&) = delete;
    InteractiveShell& operator=(const InteractiveShell&) = delete;

    void type(const std::string& keys) { terminal_->type(keys); }
    bool await(const std::string& text, int seconds = 10) { return terminal_->await(text, seconds); }
    [[nodiscard]] const std::string& screen() const { return terminal_->shown(); }

  private:
    pid_t pid_ = -1;
    std::optional<TerminalScreen> terminal_;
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
