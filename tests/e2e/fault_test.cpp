/*
 * Checks how korvel reports faults around a step rather than in its script: a temporary directory
 * that cannot take the script file, file-size and address-space limits, interpreters that cannot
 * be started, chain files that cannot be read or that a step deletes, and steps ended by a signal.
 * Most tests run a chain with TMPDIR pointed at a directory the test owns, compare the whole
 * printed document through expect_document, then check that directory is empty so no script file
 * is left behind. first_step_failed_in_runner gives the expected document when the first step
 * fails in the runner.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_probe.hpp"
#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

/// Runs `chain_text` as chain.yaml in a fresh directory, with TMPDIR at `tmpdir`.
KorvelRun run_chain_with_tmpdir(const std::string& chain_text, const std::string& tmpdir) {
    // The chain lives apart from tmpdir, so anything found in tmpdir afterwards came from the run.
    const TempDir dir;
    return run_korvel({dir.write("chain.yaml", chain_text)}, with_tmpdir(tmpdir));
}

/// The document of a chain whose first step, `first`, failed in the runner with `message`.
std::string first_step_failed_in_runner(const std::string& message) {
    // message is pasted twice without escaping, as the step's Runner error and after "Runner
    // error: " in the chain's errors, so it must hold no character that JSON needs escaped; the
    // second step is absent because the chain stops after the first fails.
    return R"({
  "duration_ms": 0,
  "steps": {
    "first": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 1,
      "error": {
        "type": "Runner",
        "data": ")" +
           message + R"("
      }
    }
  },
  "errors": [
    {
      "type": "StepExecution",
      "data": {
        "step": "first",
        "reason": "Runner error: )" +
           message + R"("
      }
    }
  ],
  "status": "nok"
}
)";
}

// The second step shows the chain stops at the first failure: the expected document lists only
// first.
const std::string kTwoSteps = R"(steps:
  first:
    type: bash
    script: echo one
  second:
    type: bash
    script: echo two
)";

struct TmpdirCase {
    std::string label;
    std::string tmpdir;
    std::string message;
};

// A missing directory gives ENOENT, a regular file ENOTDIR, and a directory without write
// permission EACCES.
TEST(Fault, ATemporaryDirectoryThatCannotTakeTheScriptFailsTheStep) {
    const TempDir work;
    const std::string regular_file = work.write("file", "");
    std::vector<TmpdirCase> cases = {
        {"missing", work.path() + "/missing",
         "Failed to write temp script file: No such file or directory (os error 2)"},
        {"a regular file", regular_file,
         "Failed to write temp script file: Not a directory (os error 20)"},
    };
    // Root may write to any directory whatever its mode.
    if (::geteuid() != 0) {
        const std::string read_only = work.path() + "/read-only";
        // Mode 0500 lets the owner read and search the directory but not create files in it.
        ASSERT_EQ(::mkdir(read_only.c_str(), 0500), 0);
        cases.push_back({"read-only", read_only,
                         "Failed to write temp script file: Permission denied (os error 13)"});
    }
    for (const auto& c : cases) {
        const KorvelRun run = run_chain_with_tmpdir(kTwoSteps, c.tmpdir);
        expect_document(run, first_step_failed_in_runner(c.message), c.label);
    }
    // Neither the regular file given as TMPDIR nor anything under work gains a script file with
    // korvel's prefix.
    EXPECT_TRUE(std::filesystem::is_empty(regular_file));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work.path())) {
        EXPECT_EQ(entry.path().filename().string().find("korvel_temp_file_"), std::string::npos);
    }
}

// Past the limit a write fails with EFBIG, and SIGXFSZ, which would end korvel with its script
// file left behind, is ignored.
TEST(Fault, AFileSizeLimitFailsTheWriteItStops) {
    constexpr std::size_t kLimit = 4096;
    // A bash comment of 4099 bytes, so the script alone is larger than the 4096-byte limit and its
    // write fails.
    const std::string padding = "# " + std::string(kLimit, '-') + "\n";
    const TempDir work;
    const TempDir tmp;
    KorvelOptions options = with_tmpdir(tmp.path());
    options.resource_limits = {"--fsize=" + std::to_string(kLimit)};
    // The document goes to a pipe, which the file-size limit does not bound, so the first run's
    // document arrives whole.
    options.output = StandardOutput::Pipe;
    options.pipe_bytes_read = 1 << 20;
    const std::string long_script = "steps:\n  first:\n    type: bash\n    script: |\n      " +
                                    padding +
                                    "      echo one\n  second:\n    type: bash\n"
                                    "    script: echo two\n";
    const KorvelRun script_refused = run_korvel({work.write("long.yaml", long_script)}, options);
    // Signal 0 shows korvel exited on its own rather than being killed, and the document still
    // reports the refused write.
    EXPECT_EQ(script_refused.signal, 0);
    expect_document(script_refused,
                    first_step_failed_in_runner(
                        "Failed to write temp script file: File too large (os error 27)"));
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{});

    // The document itself, on a file, is cut short by the same limit.
    options.output = StandardOutput::File;
    // The step prints 8192 x characters, twice the limit; that output goes into the document,
    // whose write to a file then fails with EFBIG and status 1.
    const KorvelRun document_refused = run_korvel(
        {work.write("loud.yaml", "steps:\n  loud:\n    type: bash\n    script: head -c " +
                                     std::to_string(2 * kLimit) + " /dev/zero | tr '\\0' x\n")},
        options);
    EXPECT_EQ(document_refused.signal, 0);
    EXPECT_EQ(document_refused.status, 1);
    EXPECT_EQ(document_refused.err,
              error_report("Failed to write to standard output: File too large (os error 27)"));
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{});
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang reports AddressSanitizer through __has_feature.
#define KORVEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_ADDRESS_SANITIZER 1
#endif
#endif

// AddressSanitizer reserves far more address space than the limit allows, so the sanitized
// build leaves this test out.
#ifndef KORVEL_ADDRESS_SANITIZER
TEST(Fault, RunningOutOfMemoryStopsTheStepAndIsReported) {
    const TempDir work;
    const TempDir tmp;
    const std::string pid_file = work.path() + "/pid";
    KorvelOptions options = with_tmpdir(tmp.path());
    // About 400 MB of address space, while the step streams 600 MB of output, more than korvel can
    // hold.
    options.resource_limits = {"--as=400000000"};
    const KorvelRun run = run_korvel(
        {work.write("huge.yaml", "steps:\n  huge:\n    type: bash\n    script: echo $$ > " +
                                     pid_file + "; head -c 600000000 /dev/zero | tr '\\0' x\n")},
        options);
    // korvel ends with an error report rather than a signal, after printing the banner, and the
    // step's shell, whose id $$ the script wrote first, ends too.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBanner);
    EXPECT_EQ(run.err, error_report("Out of memory"));
    EXPECT_TRUE(ended_soon(read_pid(pid_file)));
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{});
}

// The output is held once, and the document written as it is escaped: where three copies of
// the output once ran out of memory, its document is printed whole.
TEST(Fault, AnOutputOfAThirdOfTheAddressSpaceIsPrintedWhole) {
    // 120,000,000 bytes is 30 percent of the 400,000,000-byte limit.
    constexpr std::size_t kBytes = 120'000'000;
    const TempDir work;
    const TempDir tmp;
    KorvelOptions options = with_tmpdir(tmp.path());
    options.resource_limits = {"--as=400000000"};
    const KorvelRun run = run_korvel(
        {work.write("large.yaml", "steps:\n  large:\n    type: bash\n    script: head -c " +
                                      std::to_string(kBytes) + " /dev/zero | tr '\\0' x\n")},
        options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string opening = R"("stdout": ")";
    // first indexes the first character of the stdout value; the size check keeps the reads below
    // within the output.
    const std::size_t first = run.out.find(opening) + opening.size();
    ASSERT_GT(run.out.size(), first + kBytes);
    // Exactly kBytes x characters, then the closing quote and the end of the document, with status
    // ok and no errors field.
    EXPECT_EQ(run.out.find_first_not_of('x', first), first + kBytes);
    EXPECT_EQ(run.out.substr(first + kBytes), "\"\n    }\n  },\n  \"status\": \"ok\"\n}\n");
}
#endif

struct InterpreterCase {
    std::string label;
    std::string command;
    std::string message;
};

// Each command is used as an interpreter: a directory and a file without the execute bit, shebang
// or not, both fail with EACCES, an executable file that is not a program fails with ENOEXEC, and
// a missing path fails with ENOENT.
TEST(Fault, AnInterpreterThatCannotBeStartedFailsTheStepAndLeavesNoScript) {
    const TempDir work;
    const std::string directory = work.path() + "/directory";
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    const std::string no_execute_bit = work.write("no-execute-bit", "#!/bin/sh\necho never\n");
    const std::string not_a_program = work.write("not-a-program",
                                                 "\x7f"
                                                 "ELF, but not really");
    // Execute permission lets exec reach the format check instead of failing on permission.
    ASSERT_EQ(::chmod(not_a_program.c_str(), 0700), 0);
    const std::vector<InterpreterCase> cases = {
        {"a directory", directory, "Failed to start command: Permission denied (os error 13)"},
        {"no execute bit", no_execute_bit,
         "Failed to start command: Permission denied (os error 13)"},
        {"not a program", not_a_program, "Failed to start command: Exec format error (os error 8)"},
        {"missing", work.path() + "/missing",
         "Failed to start command: No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        // A fresh TMPDIR per case, so the emptiness check covers that case alone.
        const TempDir tmp;
        const KorvelRun run = run_chain_with_tmpdir(R"(interpreters:
  odd: {command: ')" + c.command + R"(', args: [], extension: .sh}
steps:
  first:
    type: odd
    script: echo one
  second:
    type: bash
    script: echo two
)",
                                                    tmp.path());
        expect_document(run, first_step_failed_in_runner(c.message), c.label);
        EXPECT_EQ(tmp.entries(), std::vector<std::string>{}) << c.label;
    }
}

// A missing file and a dangling symlink both give ENOENT, since opening follows the link.
TEST(Fault, AChainFileThatCannotBeReadIsReported) {
    const TempDir work;
    const std::string dangling = work.path() + "/dangling.yaml";
    std::filesystem::create_symlink(work.path() + "/gone.yaml", dangling);
    const std::string missing = work.path() + "/missing.yaml";
    // Opens, but its first read fails: nothing is mapped at address 0.
    const std::string unreadable = "/proc/self/mem";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {missing, "No such file or directory (os error 2)"},
        {dangling, "No such file or directory (os error 2)"},
        {unreadable, "Input/output error (os error 5)"},
    };
    for (const auto& [path, source] : cases) {
        const KorvelRun run = run_korvel({path});
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_EQ(run.out, kBanner) << path;
        EXPECT_EQ(run.err, error_report("Failed to read file '" + path + "': " + source)) << path;
    }
}

// The second step still runs after the first removes the chain file, and the working directory
// ends empty.
TEST(Fault, AStepMayDeleteTheChainFileItWasReadFrom) {
    const TempDir work;
    const TempDir tmp;
    const std::string chain = work.path() + "/chain.yaml";
    // The path is already known as chain, so the returned one is not used.
    [[maybe_unused]] const std::string written = work.write("chain.yaml", R"(steps:
  first:
    type: bash
    script: rm -- ')" + chain + R"(' && echo removed
  second:
    type: bash
    script: echo still running
)");
    KorvelOptions options = with_tmpdir(tmp.path());
    const KorvelRun run = run_korvel({chain}, options);
    expect_document(run, R"({
  "duration_ms": 0,
  "steps": {
    "first": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "stdout": "removed"
    },
    "second": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "stdout": "still running"
    }
  },
  "status": "ok"
}
)");
    EXPECT_EQ(work.entries(), std::vector<std::string>{});
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{});
}

// A step's exit code is not a failure of the step: one ended by a signal shows -1 and the run
// goes on, unless an output it declared is then missing.
TEST(Fault, AStepEndedByASignalShowsExitCodeMinusOne) {
    // kill on $$ ends the step's shell: the plain step shows -1 and the output it printed before,
    // with no error, and next still runs, while the step declaring an output fails its pattern
    // because its echo never ran, which stops the chain before never.
    for (const std::string signal : {"KILL", "SEGV"}) {
        const TempDir tmp;
        // No core file is left in the working directory, whatever the limit korvel inherited.
        const KorvelRun run = run_chain_with_tmpdir(R"(steps:
  doomed:
    type: bash
    script: ulimit -c 0; echo before; kill -)" + signal +
                                                        R"( $$; echo after
  next:
    type: bash
    script: echo next
  doomed_with_output:
    type: bash
    script: kill -)" + signal + R"( $$; echo version=1
    outputs:
      version: {pattern: 'version=(\d+)'}
  never:
    type: bash
    script: echo never
)",
                                                    tmp.path());
        expect_document(run, R"({
  "duration_ms": 0,
  "steps": {
    "doomed": {
      "name": null,
      "duration_ms": 0,
      "exit_code": -1,
      "stdout": "before"
    },
    "next": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "stdout": "next"
    },
    "doomed_with_output": {
      "name": null,
      "duration_ms": 0,
      "exit_code": -1,
      "error": {
        "type": "Execution",
        "data": "Output 'version' pattern 'version=(\\d+)' did not match stdout"
      }
    }
  },
  "errors": [
    {
      "type": "StepExecution",
      "data": {
        "step": "doomed_with_output",
        "reason": "Chain execution failed: Output 'version' pattern 'version=(\\d+)' did not match stdout"
      }
    }
  ],
  "status": "nok"
}
)", signal);
        EXPECT_EQ(tmp.entries(), std::vector<std::string>{}) << signal;
    }
}

}  // namespace
}  // namespace korvel::testing
