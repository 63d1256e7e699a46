#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "process_probe.hpp"
#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

// korvel paused in the middle of substituting a large script (a stopped job, a suspended
// machine) once found no placeholders at all when it resumed, and ran the script unsubstituted.
TEST(Integrity, PlaceholdersAreSubstitutedHoweverLongKorvelIsPaused) {
    const TempDir dir;
    std::string uses;
    for (int use = 0; use < 2'000'000; ++use) {
        uses += "{{inputs.a}}";
    }
    const std::string marker = dir.path() + "/first-step-ran";
    const std::string chain = dir.write("chain.yaml",
                                        "steps:\n  first:\n    type: bash\n"
                                        "    script: echo $$ > " +
                                            marker +
                                            "\n"
                                            "  second:\n    type: bash\n"
                                            "    inputs:\n      a:\n        value: z\n"
                                            "    script: |\n      x='" +
                                            uses + "'\n      echo ${#x}\n");
    const KorvelRun run = run_korvel({chain}, [&](pid_t korvel) {
        ASSERT_NE(await_pid(marker), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(korvel, SIGSTOP);
        // Longer than any time budget a search of this script could have.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        ::kill(korvel, SIGCONT);
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"stdout\": \"2000000\""), std::string::npos);
}

/// A chain whose document is about a megabyte: far more than a pipe holds.
std::string chain_with_a_large_document(const TempDir& dir) {
    return dir.write(
        "chain.yaml",
        "steps:\n  a:\n    type: bash\n    script: head -c 1000000 /dev/zero | tr '\\0' x\n");
}

// A parent may leave the pipe korvel writes to non-blocking; the document then waits for the
// reader instead of being lost with "Resource temporarily unavailable".
TEST(Integrity, ANonBlockingStandardOutputGetsTheWholeDocument) {
    const TempDir dir;
    KorvelOptions options;
    options.output = StandardOutput::PipeReadAfterwards;
    options.pipe_nonblocking = true;
    options.while_running = [](pid_t) { std::this_thread::sleep_for(std::chrono::seconds(1)); };
    const KorvelRun run = run_korvel({chain_with_a_large_document(dir)}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["steps"]["a"]["stdout"], std::string(1'000'000, 'x'));
}

// A stop signal while the document waits for a reader that does not read ends korvel at once,
// with the status of a stopped run: the document is cut short, and the status says so.
TEST(Integrity, AStopSignalWhileTheDocumentWaitsForItsReaderEndsTheRun) {
    const TempDir dir;
    KorvelOptions options;
    options.output = StandardOutput::PipeReadAfterwards;
    options.while_running = [](pid_t korvel) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ::kill(korvel, SIGTERM);
        EXPECT_TRUE(ended_soon(korvel));
    };
    const KorvelRun run = run_korvel({chain_with_a_large_document(dir)}, options);
    EXPECT_EQ(run.status, 143);
    EXPECT_EQ(run.err, "");
    EXPECT_LT(run.out.size(), 1'000'000u);
}

}  // namespace
}  // namespace korvel::testing
