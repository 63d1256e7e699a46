/*
 * Runs korvel on a pseudo-terminal and checks what a person at that terminal sees: the progress
 * line redrawn in place, streamed step lines and prompts, colour and warnings, and what Ctrl-C,
 * the tostop flag or a full-screen step do to them. KorvelOnTerminal forks korvel with forkpty,
 * points its standard output at a document file and gives the master side to a TerminalScreen.
 * Each test then awaits text on that screen, types keys, and calls finish for the exit status and
 * the rest of the output. Several tests compare the file's document with a plain run_korvel run,
 * to show the terminal leaves the document as it is. One test instead forks korvel by hand, with
 * standard error on a pipe nobody reads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run_korvel.hpp"
#include "terminal_screen.hpp"

namespace korvel::testing {
namespace {

/// korvel on a pseudo-terminal of its own (standard input and error), as a user starts it;
/// standard output goes to a file, so the document stays apart from what the terminal shows.
class KorvelOnTerminal {
  public:
    // The child gets a fresh pseudo-terminal 24 rows high and `columns` wide as its standard
    // input, output and error. The child then adds the environment entries, moves standard output
    // onto the document file and executes korvel with args. The parent keeps the master descriptor
    // in a TerminalScreen.
    KorvelOnTerminal(const std::vector<std::string>& args, const std::string& document_path,
                     const std::vector<std::string>& environment = {},
                     unsigned short columns = 80) {
        // Zero-initialised so the pixel fields are 0; only the row and column counts are given,
        // and the 40-column test depends on the width reaching korvel.
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        int master = -1;
        // forkpty returns 0 in the child, whose standard descriptors are already the slave side,
        // and the child's pid in the parent, along with the master descriptor.
        pid_ = ::forkpty(&master, nullptr, nullptr, &size);
        if (pid_ == 0) {
            ::setenv("TERM", "xterm", 1);
            // Entries are applied after TERM is set, so an entry could still replace it; putenv
            // keeps the pointer, which stays valid because the caller's vector lives until execv.
            for (const std::string& entry : environment) {
                ::putenv(const_cast<char*>(entry.c_str()));
            }
            // Truncated on open, so the file holds only this run's document; standard input and
            // error stay on the terminal after the dup2 below.
            const int document = ::open(document_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(document, STDOUT_FILENO);
            // argv[0] is the binary path itself, then the caller's args, then the null that execv
            // needs to find the end.
            std::vector<char*> argv{const_cast<char*>(KORVEL_BINARY)};
            for (const std::string& arg : args) {
                argv.push_back(const_cast<char*>(arg.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(KORVEL_BINARY, argv.data());
            ::_exit(127);
        }
        // Only the parent gets here; the child has either become korvel or exited with 127.
        terminal_.emplace(master);
    }
    // If finish never ran, korvel may still be running, so it is killed and reaped here rather
    // than outliving the test; after finish it has already been reaped.
    ~KorvelOnTerminal() {
        if (status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and reap the same child a second time.
    KorvelOnTerminal(const KorvelOnTerminal&) = delete;
    KorvelOnTerminal& operator=(const KorvelOnTerminal&) = delete;

    void type(const std::string& keys) { terminal_->type(keys); }
    bool await(const std::string& text, int seconds = 10) { return terminal_->await(text, seconds); }

    /// Reads everything until korvel ends; returns its exit status (128 + N after signal N).
    int finish() {
        // The terminal is drained to its end first, so screen() holds all korvel wrote before its
        // exit status is taken.
        terminal_->read_to_end();
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Example: a korvel ended by SIGINT (2) gives 130, which is what
        // CtrlCLeavesNoHalfDrawnLine expects.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

    // waitpid with WNOHANG gives 0 only while korvel is alive; once it has ended, this call reaps
    // it.
    [[nodiscard]] bool running() const { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    [[nodiscard]] const std::string& screen() const { return terminal_->shown(); }

  private:
    pid_t pid_ = -1;
    // -1 until finish stores an exit status; the destructor reads it to tell whether korvel is
    // still to be killed.
    int status_ = -1;
    // Optional because the screen can be built only once forkpty has returned the master
    // descriptor.
    std::optional<TerminalScreen> terminal_;
};

// Reads the file as raw bytes; a file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The three steps end ok, ok after about 1.6 s, and timed out after their one-second timeout, so
// the run is nok while korvel still exits 0.
const std::string kThreeSteps = R"(steps:
  quick:
    name: Quick one
    type: bash
    script: echo fast
  slow:
    type: bash
    script: sleep 1.6; echo slow
  hang:
    type: bash
    timeout: 1
    script: echo waiting; sleep 30
)";

TEST(LiveOutput, ProgressOnATerminalRedrawsOnlyTheRunningStep) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", kThreeSteps);
    KorvelOnTerminal korvel({chain}, dir.path() + "/document.json");
    EXPECT_TRUE(korvel.await("running quick (Quick one)")) << korvel.screen();
    // \r\x1b[K returns to the line's start and clears it, so the result line replaces the running
    // line in place rather than following it.
    EXPECT_TRUE(korvel.await("\r\x1b[K\x1b[92mok\x1b[0m  quick (Quick one)  ")) << korvel.screen();
    // The slow step sleeps 1.6 s, long enough for the running line's seconds counter to reach 1s.
    EXPECT_TRUE(korvel.await("running slow 1s")) << korvel.screen();
    EXPECT_TRUE(korvel.await("ok\x1b[0m  slow  1.")) << korvel.screen();
    EXPECT_TRUE(korvel.await("timed out\x1b[0m  hang  1.")) << korvel.screen();
    EXPECT_TRUE(korvel.await("nok\x1b[0m: 3 steps run in ")) << korvel.screen();
    // A nok run still exits 0, as no --exit-code is given.
    EXPECT_EQ(korvel.finish(), 0);
    // What the step printed is in the document only, and the document is as it always was.
    EXPECT_EQ(korvel.screen().find("waiting"), std::string::npos);
    // The run on the terminal and this plain run take different times, so durations are stripped
    // from both before they are compared.
    const KorvelRun plain = run_korvel({chain});
    EXPECT_EQ(without_durations(read_file(dir.path() + "/document.json")),
              without_durations(plain.out));
    EXPECT_EQ(plain.err, "");
}

// An editor or a pager in a step had its screen overwritten every second.
TEST(LiveOutput, AFullScreenProgramKeepsTheScreenToItself) {
    const TempDir dir;
    // What the step shows itself goes to the terminal directly, as an editor's screen does.
    const std::string chain = dir.write("chain.yaml", R"(steps:
  edit:
    type: bash
    script: |
      stty -icanon; printf 'EDITOR-ON' > /dev/tty
      sleep 2.5
      printf 'EDITOR-OFF' > /dev/tty; stty icanon
)");
    // Without --stream, the step writes to /dev/tty itself while korvel has its running line to
    // draw.
    KorvelOnTerminal korvel({chain}, dir.path() + "/document.json");
    EXPECT_EQ(korvel.finish(), 0);
    const std::string& screen = korvel.screen();
    const std::size_t on = screen.find("EDITOR-ON");
    const std::size_t off = screen.find("EDITOR-OFF");
    ASSERT_NE(on, std::string::npos) << screen;
    ASSERT_NE(off, std::string::npos) << screen;
    // From EDITOR-ON up to EDITOR-OFF the screen holds only the first marker, so korvel drew
    // nothing over the step's screen during its 2.5 s.
    EXPECT_EQ(screen.substr(on, off - on), "EDITOR-ON") << screen;
    // The result line still comes once the step is done, with a duration of 2 and some fraction of
    // a second.
    EXPECT_NE(screen.find("ok\x1b[0m  edit  2."), std::string::npos) << screen;
}

TEST(LiveOutput, TheRunningStepsLineFitsTheTerminal) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", R"(steps:
  build:
    name: "a name far longer than the forty columns of this terminal\nwith a line break"
    type: bash
    script: sleep 0.3
)");
    KorvelOnTerminal korvel({chain}, dir.path() + "/document.json", {}, 40);
    EXPECT_EQ(korvel.finish(), 0);
    const std::string& screen = korvel.screen();
    // The live line is everything before the first \r\x1b[K, which is where the result line
    // replaced it.
    const std::string live = screen.substr(0, screen.find("\r\x1b[K"));
    // 39 characters: 'running ' (8) and 'build ' (6) plus the first 25 of the name, so the line
    // break in the name is never reached.
    EXPECT_EQ(live, "running build (a name far longer than t");
    // The result line keeps the whole name, with its line break shown as a space.
    EXPECT_NE(screen.find("build (a name far longer than the forty columns of this terminal "
                          "with a line break)  0."),
              std::string::npos)
        << screen;
}

TEST(LiveOutput, ProgressAlwaysWritesPlainLinesAndNeverWritesNothing) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", kThreeSteps);
    // Here standard error is not a terminal, yet --progress=always still writes the finished-step
    // lines.
    const KorvelRun always = run_korvel({chain, "--progress=always"});
    EXPECT_EQ(always.status, 0);
    // No carriage returns and no running lines: each step gets one plain line only once it has
    // finished.
    EXPECT_EQ(always.err.find('\r'), std::string::npos) << always.err;
    EXPECT_EQ(always.err.find("running"), std::string::npos) << always.err;
    for (const std::string line : {"ok  quick (Quick one)  0.", "ok  slow  1.",
                                   "timed out  hang  1.", "nok: 3 steps run in "}) {
        EXPECT_NE(always.err.find(line), std::string::npos) << line << "\n" << always.err;
    }
    // On a terminal, --progress=never writes nothing at all, not even the summary line.
    KorvelOnTerminal korvel({"--progress=never", chain}, dir.path() + "/document.json");
    EXPECT_EQ(korvel.finish(), 0);
    EXPECT_EQ(korvel.screen(), "");
}

TEST(LiveOutput, StreamShowsLinesAsTheyComeAndAPromptBeforeItsAnswer) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", R"(steps:
  ask:
    type: bash
    script: |
      echo first; echo warn >&2
      read -p "Name? " name
      echo "hello $name"
)");
    KorvelOnTerminal korvel({chain, "--stream"}, dir.path() + "/document.json");
    // Each line ends in \r\n because the terminal turns the line feed into carriage return and
    // line feed on output.
    EXPECT_TRUE(korvel.await("ask | first\r\n")) << korvel.screen();
    EXPECT_TRUE(korvel.await("ask | warn\r\n")) << korvel.screen();
    // read -p writes its prompt on standard error without a line feed.
    ASSERT_TRUE(korvel.await("ask | Name? ")) << korvel.screen();
    // korvel is still waiting for the answer, so the prompt was shown before it rather than when
    // the step ended.
    EXPECT_TRUE(korvel.running());
    korvel.type("Ada\n");
    EXPECT_TRUE(korvel.await("ask | hello Ada\r\n")) << korvel.screen();
    EXPECT_TRUE(korvel.await("ok\x1b[0m  ask  ")) << korvel.screen();
    EXPECT_EQ(korvel.finish(), 0);
    const std::string document = read_file(dir.path() + "/document.json");
    // In the document, stdout and stderr are kept apart, and the prompt's trailing space is gone.
    EXPECT_NE(document.find("\"stdout\": \"first\\nhello Ada\""), std::string::npos) << document;
    EXPECT_NE(document.find("\"stderr\": \"warn\\nName?\""), std::string::npos) << document;
}

// With the terminal's tostop flag set, writing from the background stops the writer; korvel
// writes its lines while the step holds the terminal.
TEST(LiveOutput, ATerminalThatStopsBackgroundWritersDoesNotStopKorvel) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", R"(steps:
  a:
    type: bash
    script: stty tostop; echo one; sleep 1.3; echo two; stty -tostop
)");
    KorvelOnTerminal korvel({"--stream", chain}, dir.path() + "/document.json");
    // Both lines arrive and the step ends ok, so korvel's own writes did not leave it stopped
    // while tostop was set.
    EXPECT_TRUE(korvel.await("a | one\r\n")) << korvel.screen();
    EXPECT_TRUE(korvel.await("a | two\r\n")) << korvel.screen();
    EXPECT_TRUE(korvel.await("ok\x1b[0m  a  1.")) << korvel.screen();
    EXPECT_EQ(korvel.finish(), 0);
}

// Streamed lines once went out in writes that a stop signal restarted: with a standard error
// nobody read, korvel could then never be stopped.
TEST(LiveOutput, AStandardErrorNobodyReadsDoesNotHoldOffAStopSignal) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", R"(steps:
  flood:
    type: bash
    script: seq 1 100000; sleep 30
)");
    // Standard error is a pipe the test never reads, so 100000 streamed lines fill it and korvel's
    // next write blocks.
    int error_pipe[2];
    ASSERT_EQ(::pipe(error_pipe), 0);
    const pid_t korvel = ::fork();
    if (korvel == 0) {
        ::dup2(error_pipe[1], STDERR_FILENO);
        // Standard input and output go to /dev/null, so standard error is the only stream that can
        // block.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::close(error_pipe[0]);
        ::execl(KORVEL_BINARY, KORVEL_BINARY, "--stream", chain.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(error_pipe[1]);
    // Long enough for the pipe to fill and korvel to wait on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ::kill(korvel, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    // Polls every 20 ms for up to 5 seconds for korvel to end after SIGTERM.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((ended = ::waitpid(korvel, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended == 0) {
        // Reading lets the stuck korvel finish the stop, so that nothing is left behind.
        ::close(error_pipe[0]);
        ::waitpid(korvel, &status, 0);
        FAIL() << "korvel did not stop while its standard error was full";
    }
    ::close(error_pipe[0]);
    // korvel is expected to exit with status 128 + SIGTERM, 143, rather than be ended by the
    // signal itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
}

TEST(LiveOutput, CtrlCLeavesNoHalfDrawnLine) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", R"(steps:
  long:
    type: bash
    script: printf 'almost'; sleep 30
)");
    KorvelOnTerminal korvel({"--stream", chain}, dir.path() + "/document.json");
    ASSERT_TRUE(korvel.await("long | almost")) << korvel.screen();
    // \x03 is Ctrl-C: the terminal sends SIGINT to the foreground group and echoes ^C.
    korvel.type("\x03");
    EXPECT_EQ(korvel.finish(), 128 + SIGINT);
    // The partial line is ended, and nothing follows it.
    const std::string& screen = korvel.screen();
    EXPECT_EQ(screen.substr(screen.rfind("almost")), "almost^C\r\n") << screen;
    // The document file is empty: an interrupted run writes no document.
    EXPECT_EQ(read_file(dir.path() + "/document.json"), "");
}

TEST(LiveOutput, ATerminalIsToldOfIgnoredArgumentsAndNoColorHolds) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", "steps:\n  a:\n    type: bash\n"
                                                      "    script: echo hi\n");
    // An argument after the chain file is ignored, but on a terminal korvel warns about it, unlike
    // off a terminal in the options tests.
    KorvelOnTerminal korvel({chain, "release=2.0"}, dir.path() + "/document.json",
                            {"NO_COLOR=1"});
    EXPECT_EQ(korvel.finish(), 0);
    EXPECT_NE(korvel.screen().find("korvel: warning: ignored argument 'release=2.0' (one chain "
                                   "file is read; parameters are set with --set NAME=VALUE)\r\n"),
              std::string::npos)
        << korvel.screen();
    EXPECT_NE(korvel.screen().find("ok  a  "), std::string::npos) << korvel.screen();
    // \x1b[9 and \x1b[3 begin the bright and normal foreground colour sequences; with NO_COLOR set
    // neither may appear.
    EXPECT_EQ(korvel.screen().find("\x1b[9"), std::string::npos) << korvel.screen();
    EXPECT_EQ(korvel.screen().find("\x1b[3"), std::string::npos) << korvel.screen();
}

}  // namespace
}  // namespace korvel::testing
