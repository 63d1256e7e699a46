#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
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

}  // namespace
}  // namespace korvel::testing
