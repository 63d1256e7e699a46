/*
 * Drives LiveReport through the calls a run makes (step_started, step_output, step_waiting,
 * step_finished, then chain_finished) and compares all it writes to the error stream. Each output
 * line is prefixed with the step key and " | ". Each stream is buffered apart, so a line appears
 * when its newline arrives, when the step finishes, or after a pause. Every finished step gets a
 * summary line with its status, key, name in parentheses when set, duration and exit code.
 */
#include "cli/live_report.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "korvel/step.hpp"

namespace korvel::cli {
namespace {

Step named_step() {
    Step step;
    step.name = "Build";
    return step;
}

// A fixed duration of 1234 ms, which the summary lines show as 1.2s.
StepResult finished(std::int32_t exit_code, std::optional<KorvelError> error = std::nullopt) {
    StepResult result;
    result.duration_ms = 1234;
    result.exit_code = exit_code;
    result.error = std::move(error);
    return result;
}

// stderr's "warning: x" is printed as soon as its newline arrives, ahead of stdout's text.
// stdout's "comp" and "iling" join into one line, and "note: " waits until "y\n" ends it. "last"
// has no newline, so step_finished prints it with one, before the summary.
TEST(LiveReport, KeepsTheLinesOfBothStreamsWholeWhenTheyInterleave) {
    std::ostringstream err;
    LiveReport report(err, ProgressStyle::Plain, true, Palette{});
    report.step_started("build", named_step());
    report.step_output(OutputStream::Stdout, "comp");
    report.step_output(OutputStream::Stderr, "warning: x\nnote: ");
    report.step_output(OutputStream::Stdout, "iling\nlinking\nlast");
    report.step_output(OutputStream::Stderr, "y\n");
    report.step_finished("build", finished(0));
    EXPECT_EQ(err.str(),
              "build | warning: x\n"
              "build | compiling\n"
              "build | linking\n"
              "build | note: y\n"
              "build | last\n"
              "ok  build (Build)  1.2s  exit 0\n");
}

// The partial line is held back at first. After a 250 ms pause, the next step_waiting prints it
// without a newline. The next output starts a new line instead of repeating it, and the trailing
// "again? " is ended with a newline at finish.
TEST(LiveReport, ShowsAPartialLineAfterAPauseAndGoesOnWithItsRest) {
    std::ostringstream err;
    LiveReport report(err, ProgressStyle::None, true, Palette{});
    report.step_started("ask", Step{});
    report.step_output(OutputStream::Stderr, "Name? ");
    report.step_waiting();
    EXPECT_EQ(err.str(), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    report.step_waiting();
    EXPECT_EQ(err.str(), "ask | Name? ");
    report.step_output(OutputStream::Stdout, "hello\n");
    report.step_output(OutputStream::Stderr, "again? ");
    report.step_finished("ask", finished(0));
    EXPECT_EQ(err.str(), "ask | Name? \nask | hello\nask | again? \n");
}

// Each control character in the key and the name is shown as a space, so "two\nlines" and the
// escape byte cannot break the layout; the printable rest of the sequence stays as text.
TEST(LiveReport, ShowsKeysAndNamesWithControlCharactersOnOneLine) {
    std::ostringstream err;
    LiveReport report(err, ProgressStyle::Plain, true, Palette{});
    Step step;
    step.name = "two\nlines\x1b[2J";
    report.step_started("k\ney", step);
    report.step_output(OutputStream::Stdout, "out\n");
    report.step_finished("k\ney", finished(0));
    EXPECT_EQ(err.str(), "k ey | out\nok  k ey (two lines [2J)  1.2s  exit 0\n");
}

// With false as the third argument, step output is not shown. Exit code 3 with no error still
// reads "ok"; a Timeout error reads "timed out" and the Execution error "failed". A step without a
// name gets no parentheses. The chain line counts the result's one step, shows 61500 ms as 1m01s,
// and reads "nok" here, where the errors list is not empty.
TEST(LiveReport, NamesEachOutcomeAndTheChainsStatus) {
    std::ostringstream err;
    LiveReport report(err, ProgressStyle::Plain, false, Palette{});
    report.step_started("a", Step{});
    report.step_output(OutputStream::Stdout, "not shown\n");
    report.step_finished("a", finished(3));
    report.step_started("b", Step{});
    report.step_finished("b", finished(1, KorvelError::Execution{"no match"}));
    report.step_started("c", Step{});
    report.step_finished("c", finished(1, KorvelError::Timeout{"Step execution timed out", 1}));
    ChainResult result;
    result.duration_ms = 61'500;
    result.steps.insert_or_replace("a", StepResult{});
    result.errors.emplace_back(KorvelError::Execution{"no match"});
    report.chain_finished(result);
    EXPECT_EQ(err.str(),
              "ok  a  1.2s  exit 3\n"
              "failed  b  1.2s  exit 1\n"
              "timed out  c  1.2s  exit 1\n"
              "nok: 1 step run in 1m01s\n");
}

}  // namespace
}  // namespace korvel::cli
