/*
 * Tests how a step substitutes resolved inputs into `{{ inputs.name }}` placeholders, captures
 * declared outputs from standard output by regex and removes what matched, picks its time limit,
 * and runs its script under bash. Capture goes through outputs in declared order over one shared
 * text, so each pattern sees only what earlier patterns left behind. Failures are typed errors,
 * and their full text is compared exactly. The run tests point TMPDIR at a fresh temporary
 * directory and compare the whole result document.
 */
#include "korvel/step.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine_support.hpp"
#include "korvel/time_limit.hpp"
#include "runner_support.hpp"
#include "step_builder.hpp"

namespace korvel {
namespace {

using testing::bash_step;
using testing::kBash;
using testing::masked_step_document;
using testing::outputs;
using testing::texts;

// A script, the inputs already resolved to text, and the exact script expected after substitution.
struct BuildCase {
    std::string script;
    OrderedMap<std::string> inputs;
    std::string expected;
};

// A placeholder is `{{`, any white space (Unicode spaces such as U+00A0 and U+3000 included),
// `inputs.`, a name, any white space and `}}`. Anything else stays as written, as does a
// placeholder whose name has no input. Substituted values are not scanned again, so the value "{{
// inputs.b }}" stays literal. In "{{{ inputs.name }}}" only the inner placeholder matches, which
// leaves "{Ada}".
TEST(StepBuildScript, ReplacesPlaceholdersOfResolvedInputsOnly) {
    const auto name = texts({{"name", "Ada"}});
    const std::vector<BuildCase> cases = {
        {"echo {{ inputs.name }}", name, "echo Ada"},
        {"{{inputs.name}}|{{   inputs.name   }}|{{ inputs.name\n}}|{{\tinputs.name }}", name,
         "Ada|Ada|Ada|Ada"},
        {"{{\u00A0inputs.name\u3000}}", name, "Ada"},  // white space beyond ASCII
        {"{{ inputs.other }} {{ inputs.name }}", name, "{{ inputs.other }} Ada"},
        {"echo {{ inputs.name }}", {}, "echo {{ inputs.name }}"},
        {"", name, ""},
        {"{{ inputs.name.first }} {{ inputs.name-x }} {{ Inputs.name }} {{ input.name }}", name,
         "{{ inputs.name.first }} {{ inputs.name-x }} {{ Inputs.name }} {{ input.name }}"},
        {"{ inputs.name } {{ inputs.name }", name, "{ inputs.name } {{ inputs.name }"},
        {"{{{ inputs.name }}}", name, "{Ada}"},
        {"{{ inputs.名前 }}", texts({{"名前", "x"}}), "x"},
        {"{{ inputs.a }} {{ inputs.b }}", texts({{"a", "{{ inputs.b }}"}, {"b", "B"}}),
         "{{ inputs.b }} B"},
        {"x={{ inputs.a }};", texts({{"a", ""}}), "x=;"},
    };
    for (const auto& c : cases) {
        // Every case here, the empty script included, expects a built script.
        const auto built = bash_step(c.script).build_script(c.inputs);
        ASSERT_TRUE(built.has_value()) << c.script;
        EXPECT_EQ(*built, c.expected) << c.script;
    }
}

// The output's pattern, the standard output searched, the first group it captures, and the text
// left once every occurrence of the whole match is removed.
struct CaptureCase {
    std::string pattern;
    std::string stdout_text;
    std::string captured;
    std::string left;
};

// In the first case the first match "v=7" captures "7", and each literal "v=7" is then removed,
// leaving " x \n v=8". In "v=77v=7" the first match is "v=77", so only that text goes. In "aabb"
// removing the middle "ab" joins the outer letters into a new "ab", which is not removed again.
TEST(StepExtractOutputs, CapturesTheFirstGroupAndRemovesEveryOccurrenceOfTheMatch) {
    const std::vector<CaptureCase> cases = {
        {R"(v=(\d+))", "v=7 x v=7\nv=7 v=8", "7", " x \n v=8"},
        {R"(v=(\d+))", "v=77v=7", "77", "v=7"},         // the match's own text, not the pattern
        {"aa(a)", "aaaaaaa", "a", "a"},                 // non-overlapping, left to right
        {R"(=(.*))", "k= v \nnext", " v ", "k\nnext"},  // the group is not trimmed
        {R"((?P<word>\w+)-(\d))", "é-1", "é", ""},      // a named group counts
        {R"((?:v)=(\d))", "v=3", "3", ""},              // a non-capturing group does not
        {R"((x*))", "abc", "", "abc"},                  // an empty match removes nothing
        {R"((\w+)$)", "one\ntwo", "two", "one\n"},      // '$' only at the very end
        {"(ab)", "ababxab", "ab", "x"},                 // side by side and at both ends
        {"(ab)", "aabb", "ab", "ab"},                   // what a removal joins stays
    };
    for (const auto& c : cases) {
        const Step step = bash_step("true", outputs({{"o", c.pattern}}));
        // extract_outputs rewrites this text in place, which is how the tests see what was
        // removed.
        OutputText text = c.stdout_text;
        const auto captured = step.extract_outputs(text);
        ASSERT_TRUE(captured) << c.pattern << ": " << captured.error().text();
        EXPECT_EQ(captured->size(), 1U) << c.pattern;
        EXPECT_EQ(*captured->find("o"), c.captured) << c.pattern;
        EXPECT_EQ(text, c.left) << c.pattern;
    }
}

// Trace: 'a' captures "1" and removes both "v=1", leaving "  2". 'b' then captures "2" from that
// text and removes it, leaving two spaces.
TEST(StepExtractOutputs, LaterOutputsSearchWhatEarlierOnesLeft) {
    const Step step = bash_step("true", outputs({{"a", R"(v=(\d+))"}, {"b", R"((\d+))"}}));
    OutputText text = "v=1 v=1 2";
    const auto captured = step.extract_outputs(text);
    ASSERT_TRUE(captured) << captured.error().text();
    EXPECT_EQ(*captured->find("a"), "1");
    EXPECT_EQ(*captured->find("b"), "2");
    EXPECT_EQ(text, "  ");

    // The first output takes v=7 away from the second, whichever of the two comes first.
    const Step number_first =
        bash_step("true", outputs({{"n", R"(v=(\d+))"}, {"s", R"((v=\d+))"}}));
    // 'n' matches "v=7" and removes it, so 's' searches an empty text and fails.
    OutputText number_text = "v=7";
    EXPECT_EQ(number_first.extract_outputs(number_text).error().text(),
              R"(Chain execution failed: Output 's' pattern '(v=\d+)' did not match stdout)");
    EXPECT_EQ(number_text, "");  // removals made before a failure stay made

    const Step setting_first =
        bash_step("true", outputs({{"s", R"((v=\d+))"}, {"n", R"(v=(\d+))"}}));
    // Now 's' captures and removes "v=7", so 'n' finds nothing.
    OutputText setting_text = "v=7";
    EXPECT_EQ(setting_first.extract_outputs(setting_text).error().text(),
              R"(Chain execution failed: Output 'n' pattern 'v=(\d+)' did not match stdout)");
}

TEST(StepExtractOutputs, NoOutputsLeaveTheTextAlone) {
    const Step step = bash_step("true");
    OutputText text = "a=1\n";
    const auto captured = step.extract_outputs(text);
    ASSERT_TRUE(captured);
    EXPECT_TRUE(captured->empty());
    EXPECT_EQ(text, "a=1\n");
}

struct FailureCase {
    std::string pattern;
    std::string stdout_text;
    std::string error;
};

// A match in which the first group took no part is reported as "did not capture a group". No match
// at all is "did not match stdout", and a pattern that fails to compile carries the parser's
// message. Forty 'a' followed by 'b' sends "(a+)+$" past the matching limit. Each failure is an
// Execution error prefixed "Chain execution failed: ".
TEST(StepExtractOutputs, ReportsPatternsThatCannotCapture) {
    const std::vector<FailureCase> cases = {
        {"done", "all done", "Output 'o' regex 'done' did not capture a group"},
        {"(?:done)", "done", "Output 'o' regex '(?:done)' did not capture a group"},
        // The first group exists but took no part in the match.
        {"(x)?done", "done", "Output 'o' regex '(x)?done' did not capture a group"},
        {"(x)|done", "done", "Output 'o' regex '(x)|done' did not capture a group"},
        {R"(v=(\d+))", "v=x", R"(Output 'o' pattern 'v=(\d+)' did not match stdout)"},
        {R"(v=(\d+))", "", R"(Output 'o' pattern 'v=(\d+)' did not match stdout)"},
        {"(?i)DONE", "", "Output 'o' pattern '(?i)DONE' did not match stdout"},
        {"(", "(",
         "Invalid regex for output 'o': regex parse error:\n    (\n    ^\nerror: unclosed group"},
        {"(a+)+$", std::string(40, 'a') + "b",
         "Output 'o' pattern '(a+)+$' exceeded the matching limit"},
    };
    for (const auto& c : cases) {
        const Step step = bash_step("true", outputs({{"o", c.pattern}}));
        OutputText text = c.stdout_text;
        const auto captured = step.extract_outputs(text);
        ASSERT_FALSE(captured) << c.pattern;
        EXPECT_EQ(captured.error().type_name(), "Execution") << c.pattern;
        EXPECT_EQ(captured.error().text(), "Chain execution failed: " + c.error);
    }
}

// A zero on either side means no limit from that side, so the other value wins. Otherwise the
// smaller value wins, and {0, 0} gives 0.
TEST(StepTimeLimit, TakesTheTighterOfStepLimitAndChainBudget) {
    struct Case {
        std::uint64_t step_limit;
        std::uint64_t chain_budget;
        std::uint64_t expected;
    };
    const std::vector<Case> cases = {
        {60, 10, 10}, {10, 60, 10}, {0, 10, 10}, {5, 0, 5}, {0, 0, 0}, {7, 7, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(combined_time_limit(c.step_limit, c.chain_budget), c.expected)
            << c.step_limit << " / " << c.chain_budget;
    }
    // With no limit from either side the script still runs under one, reported as such.
    EXPECT_EQ(TimeLimit::for_step(0, 0).seconds, TimeLimit::kNoLimitSecs);
    // for_step turns "no limit" into kNoLimitSecs, 86400 seconds.
    EXPECT_EQ(TimeLimit::for_step(0, 0).seconds, 86400U);
}

// Members are built in declaration order, so the temporary directory exists before TMPDIR is set
// to its path.
class StepRunTest : public ::testing::Test {
  protected:
    testing::TempDir tmp_;
    testing::ScopedEnv tmpdir_{"TMPDIR", tmp_.path()};
};

// Exit code 2 is recorded as it is, not as an error, and outputs are still captured. Standard
// output "result=42\ndone\n\n\n" is trimmed, "result=42" is removed, and the rest is trimmed again
// to "done". Durations appear as 0 in the expected document.
TEST_F(StepRunTest, NonZeroExitKeepsOutputsAndStdoutLosesTheMatches) {
    Step step =
        bash_step("echo 'result={{ inputs.n }}'\necho done\necho warn >&2\nprintf '\\n\\n'\nexit 2",
                  outputs({{"result", R"(result=(\d+))"}}));
    step.name = "Compute";
    const StepResult result = step.run(texts({{"n", "42"}}), 0, kBash);
    EXPECT_EQ(masked_step_document(result), R"json({
  "duration_ms": 0,
  "steps": {
    "s": {
      "name": "Compute",
      "duration_ms": 0,
      "exit_code": 2,
      "inputs": {
        "n": "42"
      },
      "outputs": {
        "result": "42"
      },
      "stdout": "done",
      "stderr": "warn"
    }
  },
  "status": "ok"
})json");
}

// Text left after removal is trimmed again, and an empty result is recorded as no stdout at all.
// In the first case "v=1" is all that remains after trimming, and its removal empties it. The
// outputs are empty exactly when there is an error.
TEST_F(StepRunTest, KeepsWhatThePatternsLeft) {
    struct Case {
        std::string script;
        std::string pattern;
        std::optional<std::string> stdout_text;
        std::optional<std::string> error;
    };
    const std::vector<Case> cases = {
        // Patterns see the trimmed text, so '$' stands right after the last visible character.
        {"echo v=1; printf '\\n\\n  \\n'", R"(v=(\d)$)", std::nullopt, std::nullopt},
        {"echo '  v=1'; echo '  rest  '", R"(v=(\d))", "rest", std::nullopt},
        {"true", R"(v=(\d))", std::nullopt,
         R"(Chain execution failed: Output 'o' pattern 'v=(\d)' did not match stdout)"},
        // A failed capture records standard output as the script left it.
        {"echo '  all done  '", "done", "all done",
         "Chain execution failed: Output 'o' regex 'done' did not capture a group"},
    };
    for (const auto& c : cases) {
        const StepResult result =
            bash_step(c.script, outputs({{"o", c.pattern}})).run({}, 0, kBash);
        EXPECT_EQ(result.exit_code, 0) << c.script;
        EXPECT_EQ(result.stdout_text, c.stdout_text) << c.script;
        EXPECT_EQ(result.error ? std::optional(result.error->text()) : std::nullopt, c.error)
            << c.script;
        EXPECT_EQ(result.outputs.empty(), c.error.has_value()) << c.script;
    }
}

// An empty value leaves an empty script after substitution. The result is a Runner error with exit
// code 1 and no stdout or stderr, so the script never ran.
TEST_F(StepRunTest, ScriptEmptiedBySubstitutionIsARunnerError) {
    const StepResult result = bash_step("{{ inputs.body }}").run(texts({{"body", ""}}), 0, kBash);
    EXPECT_EQ(masked_step_document(result), R"json({
  "duration_ms": 0,
  "steps": {
    "s": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 1,
      "inputs": {
        "body": ""
      },
      "error": {
        "type": "Runner",
        "data": "Script cannot be empty"
      }
    }
  },
  "status": "ok"
})json");
}

// A large value used many times would build a script of gigabytes; the bound is checked before
// anything of that size is allocated, and nothing runs.
TEST_F(StepRunTest, AScriptPastTheBoundOnceSubstitutedIsARunnerError) {
    // The limit is 134217728 bytes, which is 128 MiB. ": " plus 127 copies of a 1 MiB value is 2 +
    // 127 × 1048576 bytes, just under it.
    const auto megabyte = texts({{"v", std::string(1024 * 1024, 'v')}});
    std::string uses;
    for (int use = 0; use < 127; ++use) {
        uses += "{{ inputs.v }}";
    }
    const auto within = bash_step(": " + uses).build_script(megabyte);
    ASSERT_TRUE(within.has_value());
    EXPECT_EQ(within->size(), 2 + 127 * 1024 * 1024);

    // The touch prefix and two more uses take the script past 129 MiB, over the limit.
    const StepResult result =
        bash_step("touch " + tmp_.path() + "/ran; : " + uses + "{{ inputs.v }}{{ inputs.v }}")
            .run(megabyte, 0, kBash);
    EXPECT_EQ(result.exit_code, 1);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->text(),
              "Runner error: Script exceeds the limit of 134217728 bytes once its inputs are "
              "substituted");
    // The file is absent, so nothing was run.
    EXPECT_FALSE(std::filesystem::exists(tmp_.path() + "/ran"));
}

// The step allows 60 seconds but the chain budget leaves 1, so `sleep 10` times out after 1
// second. The printed text is kept unchanged and no outputs are reported, so no capture took
// place.
TEST_F(StepRunTest, TimeoutFromTheChainBudgetKeepsWhatTheScriptPrinted) {
    Step step = bash_step("echo v=1; echo oops >&2; sleep 10", outputs({{"v", R"(v=(\d))"}}));
    step.timeout = 60;
    const StepResult result = step.run({}, 1, kBash);
    EXPECT_EQ(masked_step_document(result), R"json({
  "duration_ms": 0,
  "steps": {
    "s": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 1,
      "stdout": "v=1",
      "stderr": "oops",
      "error": {
        "type": "Timeout",
        "data": {
          "context": "Step execution timed out",
          "timeout_secs": 1
        }
      }
    }
  },
  "status": "ok"
})json");
}

}  // namespace
}  // namespace korvel
