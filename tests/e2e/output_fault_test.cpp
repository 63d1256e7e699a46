#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

/// A chain whose one step leaves the file `ran` in `marker_dir` and whose document is larger
/// than a pipe holds, so that a reader who leaves early makes korvel's writes fail.
std::string large_document_chain(const std::string& marker_dir) {
    return R"(steps:
  flood:
    type: bash
    script: |
      touch ')" +
           marker_dir + R"(/ran'
      head -c 300000 /dev/zero | tr '\0' y
)";
}

struct OutputCase {
    std::string label;
    StandardOutput output;
    std::size_t pipe_bytes_read;
    bool sigpipe_ignored;
    /// What korvel printed that reached the test.
    std::string out;
    std::string err;
    int status;
    int signal;
    bool ran;
};

std::string write_failure(const std::string& error) {
    return error_report("Failed to write to standard output: " + error);
}

TEST(OutputFault, AFailedWriteOfTheDocumentIsNeverReportedAsSuccess) {
    const std::string broken_pipe = write_failure("Broken pipe (os error 32)");
    const std::vector<OutputCase> cases = {
        // Nothing could be printed, so nothing is run.
        {"closed", StandardOutput::Closed, 0, false, "",
         write_failure("Bad file descriptor (os error 9)"), 1, 0, false},
        {"full", StandardOutput::DevFull, 0, false, "",
         write_failure("No space left on device (os error 28)"), 1, 0, true},
        // As any filter on a pipeline whose reader has gone: ended by SIGPIPE, silently.
        {"pipe closed at once", StandardOutput::Pipe, 0, false, "", "", -1, SIGPIPE, true},
        {"pipe closed after one byte", StandardOutput::Pipe, 1, false, "{", "", -1, SIGPIPE, true},
        {"pipe closed at once, SIGPIPE ignored", StandardOutput::Pipe, 0, true, "", broken_pipe, 1,
         0, true},
        {"pipe closed after one byte, SIGPIPE ignored", StandardOutput::Pipe, 1, true, "{",
         broken_pipe, 1, 0, true},
    };
    for (const auto& c : cases) {
        const TempDir work;
        const TempDir tmp;
        KorvelOptions options = with_tmpdir(tmp.path());
        options.output = c.output;
        options.pipe_bytes_read = c.pipe_bytes_read;
        if (c.sigpipe_ignored) {
            options.ignored_signals = {SIGPIPE};
        }
        const KorvelRun run =
            run_korvel({work.write("chain.yaml", large_document_chain(work.path()))}, options);
        EXPECT_EQ(run.out, c.out) << c.label;
        EXPECT_EQ(run.err, c.err) << c.label;
        EXPECT_EQ(run.status, c.status) << c.label;
        EXPECT_EQ(run.signal, c.signal) << c.label;
        EXPECT_EQ(std::filesystem::exists(work.path() + "/ran"), c.ran) << c.label;
        EXPECT_EQ(tmp.entries(), std::vector<std::string>{}) << c.label;
    }
}

// The document is written in parts as it is produced; a reader leaving after the first parts
// makes a later write fail, which is reported as any failed write is.
TEST(OutputFault, AReaderLeavingInTheMiddleOfALargeDocumentEndsTheRun) {
    constexpr std::size_t kRead = 1'500'000;
    const std::string chain = R"(steps:
  flood:
    type: bash
    script: head -c 3000000 /dev/zero | tr '\0' '\1'
)";
    for (const bool sigpipe_ignored : {false, true}) {
        const TempDir work;
        const TempDir tmp;
        KorvelOptions options = with_tmpdir(tmp.path());
        options.output = StandardOutput::Pipe;
        options.pipe_bytes_read = kRead;
        if (sigpipe_ignored) {
            options.ignored_signals = {SIGPIPE};
        }
        const KorvelRun run = run_korvel({work.write("chain.yaml", chain)}, options);
        EXPECT_EQ(run.out.size(), kRead) << sigpipe_ignored;
        EXPECT_TRUE(run.out.starts_with("{\n  \"duration_ms\": ")) << sigpipe_ignored;
        EXPECT_EQ(run.out.find_first_not_of("\\u0001", run.out.find("\\u0001")), std::string::npos)
            << sigpipe_ignored;
        if (sigpipe_ignored) {
            EXPECT_EQ(run.err, write_failure("Broken pipe (os error 32)"));
            EXPECT_EQ(run.status, 1);
        } else {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.signal, SIGPIPE);
        }
        EXPECT_EQ(tmp.entries(), std::vector<std::string>{});
    }
}

TEST(OutputFault, HelpAndVersionThatCannotBePrintedEndWithStatusOne) {
    const std::vector<std::pair<std::string, StandardOutput>> cases = {
        {"--help", StandardOutput::Closed},
        {"-V", StandardOutput::Closed},
        {"--help", StandardOutput::DevFull},
        {"-V", StandardOutput::DevFull},
    };
    for (const auto& [arg, output] : cases) {
        KorvelOptions options;
        options.output = output;
        const KorvelRun run = run_korvel({arg}, options);
        const std::string error = output == StandardOutput::Closed
                                      ? "Bad file descriptor (os error 9)"
                                      : "No space left on device (os error 28)";
        EXPECT_EQ(run.err, write_failure(error)) << arg;
        EXPECT_EQ(run.status, 1) << arg;
    }
}

// A closed descriptor stays closed for korvel and its steps: nothing korvel opens takes its
// number, so a step reading standard input meets EBADF rather than some file of korvel's.
TEST(OutputFault, ClosedStandardInputStaysClosedForTheSteps) {
    const TempDir work;
    KorvelOptions options;
    options.input_closed = true;
    const KorvelRun run = run_korvel({work.write("chain.yaml", R"(steps:
  reader:
    type: bash
    script: cat 2>/dev/null; echo "cat=$?"
)")},
                                     options);
    expect_document(run, R"({
  "duration_ms": 0,
  "steps": {
    "reader": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "stdout": "cat=1"
    }
  },
  "status": "ok"
}
)");
}

TEST(OutputFault, WithEveryStandardDescriptorClosedNothingRuns) {
    const TempDir work;
    KorvelOptions options;
    options.input_closed = true;
    options.output = StandardOutput::Closed;
    options.error_closed = true;
    const KorvelRun run =
        run_korvel({work.write("chain.yaml", large_document_chain(work.path()))}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::filesystem::exists(work.path() + "/ran"));
}

}  // namespace
}  // namespace korvel::testing
