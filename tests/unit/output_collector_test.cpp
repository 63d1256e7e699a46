/*
 * Runs bash scripts through spawn_child and collect_output with a limit of 1048576 bytes and a 20
 * s deadline. It checks two things: output that reaches the limit exactly, counted over both
 * streams, comes back whole; output past the limit ends in a Runner error, quickly, and stops the
 * processes the script left running in the background.
 */
#include "runner/output_collector.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "runner_support.hpp"

namespace korvel::runner {
namespace {

using testing::TempDir;

// 1 << 20 is 1048576, the byte count quoted in the over-limit error text.
constexpr std::size_t kLimit = 1 << 20;

/// Collects what `bash -c script` writes, with the output limit at `kLimit`.
std::expected<CollectedOutput, KorvelError> collect(const std::string& script) {
    TerminalHandoff terminal;
    auto child = spawn_child({"bash", "-c", script}, {}, false);
    EXPECT_TRUE(child.has_value());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    return collect_output(*child, terminal, deadline, kLimit);
}

TEST(OutputCollector, OutputUpToTheLimitIsKeptWhole) {
    // 1000000 bytes on stdout plus 48576 on stderr make exactly 1048576, so both streams count
    // toward one limit and reaching it is not an error.
    auto collected = collect("head -c 1000000 /dev/zero; head -c 48576 /dev/zero >&2");
    ASSERT_TRUE(collected.has_value()) << collected.error().text();
    EXPECT_EQ(collected->stdout_bytes.size() + collected->stderr_bytes.size(), kLimit);
}

TEST(OutputCollector, OutputPastTheLimitStopsTheScriptAndEverythingItStarted) {
    const TempDir work;
    const std::string background = work.path() + "/background";
    const auto start = std::chrono::steady_clock::now();
    // yes writes without end, so only the limit stops the script. The pid of the background sleep
    // is saved to a file, so the test can check that it ended well before its 30 s.
    auto collected = collect("sleep 30 & echo $! > " + background + "; yes");
    ASSERT_FALSE(collected.has_value());
    EXPECT_EQ(collected.error().text(),
              "Runner error: Script output exceeds the limit of 1048576 bytes");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(testing::ended_soon(testing::read_pid(background)));
}

}  // namespace
}  // namespace korvel::runner
