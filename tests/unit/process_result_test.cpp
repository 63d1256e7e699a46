/*
 * Checks two runner pieces against tables of rows: process_result, which turns a child's exit and
 * raw stdout and stderr bytes into a RunOutcome, and decode_wait_status, which turns a
 * waitid-style siginfo_t into a ChildExit. The rows show that ChildExit holds an exit status
 * followed by a signal number.
 */
#include "runner/process_result.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "korvel/runner.hpp"
#include "runner/child_process.hpp"

namespace korvel::runner {
namespace {

// One row: the child's exit, its raw stdout and stderr bytes, and the expected outcome, where
// nullopt means that stream is expected to be absent.
struct ResultCase {
    ChildExit exit;
    std::string out;
    std::string err;
    std::int32_t exit_code;
    std::optional<std::string> stdout_text;
    std::optional<std::string> stderr_text;
};

// Rows show the rules: white space is trimmed at both ends, and a stream left empty becomes
// nullopt; a nonzero signal gives exit code -1; invalid bytes become U+FFFD; stderr alone turns
// CRLF into LF and drops lines with "[Perftrack" or "NamedPipeIPC", matched case-sensitively;
// inner blank lines and a lone CR stay.
TEST(ProcessResult, DecodesTrimsAndFiltersBothStreams) {
    const std::vector<ResultCase> cases = {
        {{0, 0}, "", "", 0, std::nullopt, std::nullopt},
        {{3, 0}, "  hello\n\n", "", 3, "hello", std::nullopt},
        {{255, 0}, " \n \n", "\r\n\t", 255, std::nullopt, std::nullopt},
        {{0, 9}, "partial", "", -1, "partial", std::nullopt},
        {{0, 0}, "a\r\nb\r\n", "", 0, "a\r\nb", std::nullopt},
        {{0, 0}, "x\xFFy", "\xC3", 0, "x\uFFFDy", "\uFFFD"},
        {{0, 0}, "", "a\r\n[Perftrack 1]\r\nb\n", 0, std::nullopt, "a\nb"},
        {{0, 0}, "", "one\nwith NamedPipeIPC inside\ntwo", 0, std::nullopt, "one\ntwo"},
        {{0, 0},
         "",
         "[perftrack stays\nnamedpipeipc stays",
         0,
         std::nullopt,
         "[perftrack stays\nnamedpipeipc stays"},
        {{0, 0}, "", "a\n\n\nb\n\n", 0, std::nullopt, "a\n\n\nb"},
        {{0, 0}, "", "a\rb\r\nc\r", 0, std::nullopt, "a\rb\nc"},
        {{0, 0}, "", "[Perftrack only\nNamedPipeIPC only\n", 0, std::nullopt, std::nullopt},
        {{0, 0}, "", "\n\n  x  \n[Perftrack\n \u3000", 0, std::nullopt, "x"},
    };
    for (const auto& c : cases) {
        const RunOutcome outcome = process_result(c.exit, c.out, c.err);
        // Prints both inputs escaped, so a failing row with control or invalid bytes can still be
        // told apart.
        SCOPED_TRACE(testing::PrintToString(c.out) + " / " + testing::PrintToString(c.err));
        EXPECT_EQ(outcome.exit_code, c.exit_code);
        EXPECT_EQ(outcome.stdout, c.stdout_text);
        EXPECT_EQ(outcome.stderr, c.stderr_text);
    }
}

// si_code and si_status as waitid would fill them, and the ChildExit expected from them.
struct WaitCase {
    int code;
    int status;
    ChildExit expected;
};

TEST(DecodeWaitStatus, TellsExitFromSignal) {
    const std::vector<WaitCase> cases = {
        {CLD_EXITED, 0, {0, 0}},           {CLD_EXITED, 3, {3, 0}},
        {CLD_EXITED, 255, {255, 0}},       {CLD_KILLED, SIGKILL, {0, SIGKILL}},
        {CLD_KILLED, SIGINT, {0, SIGINT}}, {CLD_DUMPED, SIGSEGV, {0, SIGSEGV}},
    };
    for (const auto& c : cases) {
        // Zero-initialized, so no fields other than the two set below hold leftover values.
        siginfo_t info{};
        info.si_code = c.code;
        info.si_status = c.status;
        EXPECT_EQ(decode_wait_status(info), c.expected) << c.code << " " << c.status;
    }
}

}  // namespace
}  // namespace korvel::runner
