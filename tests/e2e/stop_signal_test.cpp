#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process_probe.hpp"
#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

struct StopCase {
    int signal;
    int status;
};

/// Writes `text` to a FIFO whose reader may already have ended: then the write fails with
/// EPIPE instead of ending the test with SIGPIPE.
void write_to_fifo(int fd, std::string_view text) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::sigaction(SIGPIPE, &previous, nullptr);
}

TEST(StopSignal, EndsTheRunWithoutAReportAndWith128PlusTheSignal) {
    const std::vector<StopCase> cases = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        const TempDir dir;
        // korvel blocks reading the FIFO, so the signal surely comes while the run is on. The
        // content is not UTF-8: without the signal korvel would print an error report.
        const std::string fifo = dir.path() + "/chain.yaml";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const KorvelRun run = run_korvel({fifo}, [&](pid_t korvel) {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            ::kill(korvel, c.signal);
            write_to_fifo(writer, "\xff");
            ::close(writer);
        });
        EXPECT_EQ(run.status, c.status) << c.signal;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}

// A chain read from a FIFO whose writer never comes, or never finishes, must not hold off a
// stop signal.
TEST(StopSignal, EndsARunWaitingForItsChainFile) {
    for (const bool writer_comes : {false, true}) {
        const TempDir dir;
        const std::string fifo = dir.path() + "/chain.yaml";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        int writer = -1;
        const KorvelRun run = run_korvel({fifo}, [&](pid_t korvel) {
            if (writer_comes) {
                writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
                [[maybe_unused]] const ssize_t written = ::write(writer, "steps:\n", 7);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(korvel, SIGTERM);
            EXPECT_TRUE(ended_soon(korvel)) << writer_comes;
            if (!ended_soon(korvel)) {
                // Lets korvel go on, so the test ends either way.
                ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            }
        });
        ::close(writer);
        EXPECT_EQ(run.status, 143) << writer_comes;
        EXPECT_EQ(run.out, "") << writer_comes;
    }
}

// Reading and checking a chain of a hundred megabytes takes most of a second, much of it inside
// one scalar; a stop signal must not wait for it.
TEST(StopSignal, EndsTheReadingOfALargeChainPromptly) {
    const TempDir dir;
    std::string chain = "steps:\n  a:\n    type: bash\n    script: |\n";
    const std::string line = "      echo " + std::string(100, 'x') + "\n";
    while (chain.size() < 100'000'000) {
        chain += line;
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point signalled;
    const KorvelRun run = run_korvel({dir.write("chain.yaml", chain)}, [&](pid_t korvel) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        signalled = Clock::now();
        ::kill(korvel, SIGTERM);
    });
    EXPECT_EQ(run.status, 143);
    EXPECT_LT(Clock::now() - signalled, std::chrono::milliseconds(400));
}

// nohup, or a script's background job, starts korvel with the signal ignored: it then stays
// ignored, and the run goes on as the caller asked.
TEST(StopSignal, ASignalIgnoredAtStartStaysIgnored) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const TempDir dir;
        const std::string fifo = dir.path() + "/chain.yaml";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        KorvelOptions options;
        options.ignored_signals = {signal};
        options.while_running = [&](pid_t korvel) {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            ::kill(korvel, signal);
            const std::string chain = "steps:\n  a:\n    type: bash\n    script: echo still here\n";
            write_to_fifo(writer, chain);
            ::close(writer);
        };
        const KorvelRun run = run_korvel({fifo}, options);
        EXPECT_EQ(run.status, 0) << signal;
        EXPECT_EQ(run.err, "") << signal;
        EXPECT_NE(run.out.find("\"stdout\": \"still here\""), std::string::npos) << signal;
    }
}

// Only a terminal lent to the step hides the user's Ctrl-C from korvel; with standard input
// from /dev/null a step ended by SIGINT got it from elsewhere, and is reported like any signal.
TEST(StopSignal, AStepEndedBySigintWithoutATerminalIsReportedAndTheRunGoesOn) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", R"(steps:
  a:
    type: bash
    script: echo before; kill -INT $$; echo after
  b:
    type: bash
    script: echo next
)");
    const KorvelRun run = run_korvel({chain});
    expect_document(run, R"({
  "duration_ms": 0,
  "steps": {
    "a": {
      "name": null,
      "duration_ms": 0,
      "exit_code": -1,
      "stdout": "before"
    },
    "b": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "stdout": "next"
    }
  },
  "status": "ok"
}
)");
}

// A search that backtracks at every position of 100 MB has a budget of about eleven seconds; a
// stop signal must not wait for it.
TEST(StopSignal, EndsASlowOutputSearchPromptly) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", R"(steps:
  a:
    type: bash
    script: yes xxxxxxxxxxxxxxxxxxxxxx | head -c 100000000; echo y
    outputs:
      o:
        pattern: (x+x+)+y
)");
    using Clock = std::chrono::steady_clock;
    Clock::time_point signalled;
    const KorvelRun run = run_korvel({chain}, [&](pid_t korvel) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        signalled = Clock::now();
        ::kill(korvel, SIGTERM);
    });
    const auto delay = Clock::now() - signalled;
    EXPECT_EQ(run.status, 143);
    EXPECT_EQ(run.out, "");
    EXPECT_LT(delay, std::chrono::seconds(2));
}

}  // namespace
}  // namespace korvel::testing
