#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

struct StopCase {
    int signal;
    int status;
};

TEST(StopSignal, EndsTheRunWithoutAReportAndWith128PlusTheSignal) {
    const std::vector<StopCase> cases = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        std::string dir = "/tmp/korvel_test_XXXXXX";
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        // korvel blocks reading the FIFO, so the signal surely comes while the run is on. The
        // content is not UTF-8: without the signal korvel would print an error report.
        const std::string fifo = dir + "/chain.yaml";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const KorvelRun run = run_korvel({fifo}, [&](pid_t korvel) {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            ::kill(korvel, c.signal);
            [[maybe_unused]] const ssize_t written = ::write(writer, "\xff", 1);
            ::close(writer);
        });
        EXPECT_EQ(run.status, c.status) << c.signal;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
}  // namespace korvel::testing
