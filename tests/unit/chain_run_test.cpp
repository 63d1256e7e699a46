/*
 * Exercises how a Chain runs its steps in order and renders the run as a JSON document, and checks
 * two helpers the run relies on, resolve_input and remaining_budget. ChainBuilder fills a
 * ChainHelper fluently, turns it into a Chain and compares the masked run document as text, so key
 * order and layout are part of every expectation. ChainRunTest points TMPDIR at a fresh directory
 * for each test, so files a script or the runner creates there can be inspected afterwards. The
 * documents show regex-captured outputs feeding later inputs, the run stopping at the first
 * failing step, and both chain-wide and per-step time limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chain/step_loop.hpp"
#include "engine_support.hpp"
#include "korvel/chain.hpp"
#include "korvel/time_limit.hpp"
#include "runner_support.hpp"
#include "step_builder.hpp"

namespace korvel {
namespace {

using testing::bash_step;
using testing::inline_text;
using testing::masked_document;
using testing::outputs;
using testing::ref;

/// A runnable chain with the built-in interpreters.
struct ChainBuilder {
    // Everything the builder methods set; tests also assign fields such as name directly before
    // calling run_document.
    ChainHelper helper;

    // Reusing a name replaces the earlier entry, as insert_or_replace does for steps and results
    // too.
    ChainBuilder& parameter(const std::string& name, YamlValue value, DataType type) {
        helper.parameters.insert_or_replace(name, Parameter{type, std::move(value)});
        return *this;
    }
    ChainBuilder& step(const std::string& key, Step step) {
        helper.steps.insert_or_replace(key, std::move(step));
        return *this;
    }
    ChainBuilder& result(const std::string& name, const std::string& reference) {
        helper.results.insert_or_replace(name, ResultRef{reference});
        return *this;
    }
    // Seconds for the whole chain; 0 means no chain limit, as
    // ChainTimeoutZeroLeavesEachStepItsOwnLimit and the first remaining_budget case show.
    ChainBuilder& timeout(std::uint64_t seconds) {
        helper.timeout = seconds;
        return *this;
    }
    // Builds a fresh Chain from the helper on every call; the expected documents all carry
    // duration_ms 0, so timing never changes the compared text.
    [[nodiscard]] std::string run_document() const {
        return masked_document(Chain::from(helper).run());
    }
};

// Wraps an unsigned integer as a YAML number for parameters and inline inputs.
YamlValue number(std::uint64_t value) { return YamlValue{YamlNumber{value}}; }

class ChainRunTest : public ::testing::Test {
  protected:
    // Declared before tmpdir_ so the directory exists when TMPDIR is pointed at it; members are
    // built in declaration order and destroyed in reverse.
    testing::TempDir tmp_;
    testing::ScopedEnv tmpdir_{"TMPDIR", tmp_.path()};
};

// build renders {{ inputs.target }} from parameter env to print 'version=1.2.3-prod', the pattern
// version=(\S+) captures 1.2.3-prod, and that value reaches deploy through
// steps.build.outputs.version and the chain result 'version'.
TEST_F(ChainRunTest, OutputsFlowToLaterStepsAndResultsAreCollected) {
    ChainBuilder chain;
    chain.helper.name = "demo";
    chain.parameter("env", YamlValue{std::string("prod")}, DataType::String)
        .parameter("replicas", number(3), DataType::Int)
        .step("build",
              [] {
                  // The recorded stdout in the expected document keeps only 'built'; the line the
                  // output pattern matched is not repeated there.
                  Step step = bash_step("echo \"version=1.2.3-{{ inputs.target }}\"; echo built",
                                        outputs({{"version", R"(version=(\S+))"}}),
                                        {{"target", ref("parameters.env")}});
                  // The display name appears in the document; deploy, with none set, shows null.
                  step.name = "Build";
                  return step;
              }())
        .step("deploy",
              bash_step("echo \"{{ inputs.v }} x{{ inputs.n }} {{ inputs.r }}\" >&2; exit 3", {},
                        {{"v", ref("steps.build.outputs.version")},
                         {"n", Input{Input::Inline{DataType::Float, number(2)}}},
                         {"r", ref("parameters.replicas")}}))
        .result("version", "steps.build.outputs.version");
    // deploy exits 3 yet gets no error entry and status stays ok, so a nonzero exit code is only
    // recorded. The Int parameter 3 and the Float inline 2 both arrive as plain text.
    EXPECT_EQ(chain.run_document(), R"json({
  "name": "demo",
  "duration_ms": 0,
  "parameters": {
    "env": "prod",
    "replicas": "3"
  },
  "steps": {
    "build": {
      "name": "Build",
      "duration_ms": 0,
      "exit_code": 0,
      "inputs": {
        "target": "prod"
      },
      "outputs": {
        "version": "1.2.3-prod"
      },
      "stdout": "built"
    },
    "deploy": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 3,
      "inputs": {
        "v": "1.2.3-prod",
        "n": "2",
        "r": "3"
      },
      "stderr": "1.2.3-prod x2 3"
    }
  },
  "results": {
    "version": "1.2.3-prod"
  },
  "status": "ok"
})json");
}

// Step b exits 0 but y=(\d) finds nothing in 'nothing here', which fails the step and stops the
// run before c. Results are still resolved afterwards: rx comes from a, while ry and rz each add
// an UnresolvedReference error after the StepExecution error.
TEST_F(ChainRunTest, StopsAtTheFirstFailedStepAndReportsResultsItLeftUnresolved) {
    // Created only if step c's script runs; it lies inside the directory TMPDIR names.
    const std::string marker = tmp_.path() + "/later-step-ran";
    ChainBuilder chain;
    chain.step("a", bash_step("echo x=1", outputs({{"x", R"(x=(\d))"}})))
        .step("b", bash_step("echo nothing here", outputs({{"y", R"(y=(\d))"}})))
        .step("c", bash_step("touch '" + marker + "'; echo z=3", outputs({{"z", R"(z=(\d))"}})))
        .result("rx", "steps.a.outputs.x")
        .result("ry", "steps.b.outputs.y")
        .result("rz", "steps.c.outputs.z");
    EXPECT_EQ(chain.run_document(), R"json({
  "duration_ms": 0,
  "steps": {
    "a": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "outputs": {
        "x": "1"
      }
    },
    "b": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "stdout": "nothing here",
      "error": {
        "type": "Execution",
        "data": "Output 'y' pattern 'y=(\\d)' did not match stdout"
      }
    }
  },
  "results": {
    "rx": "1"
  },
  "errors": [
    {
      "type": "StepExecution",
      "data": {
        "step": "b",
        "reason": "Chain execution failed: Output 'y' pattern 'y=(\\d)' did not match stdout"
      }
    },
    {
      "type": "UnresolvedReference",
      "data": {
        "reference": "steps.b.outputs.y",
        "context": "Unresolved Reference 'ry'"
      }
    },
    {
      "type": "UnresolvedReference",
      "data": {
        "reference": "steps.c.outputs.z",
        "context": "Unresolved Reference 'rz'"
      }
    }
  ],
  "status": "nok"
})json");
    // The directory is empty, so c's touch never happened and the run left no files of its own in
    // TMPDIR.
    EXPECT_EQ(tmp_.entries(), std::vector<std::string>{});
}

// Both failures arise while preparing step 'second', before its script starts: the document keeps
// 'first' but has no entry for 'second', and the error is listed directly instead of being wrapped
// in StepExecution as an output mismatch is.
TEST_F(ChainRunTest, FailuresBeforeAStepRunsLeaveNoEntryForIt) {
    struct Case {
        std::string what;
        Step failing;
        std::string error;
    };
    // Only count's error is reported although flag's 'yes' also fails as Bool, so the first
    // failing input ends preparation.
    const std::vector<Case> cases = {
        {"unknown interpreter",
         [] {
             Step step = bash_step("echo never");
             // Only the interpreter name changes; the script itself stays valid bash.
             step.type = "sh";
             return step;
         }(),
         R"json({
      "type": "Validation",
      "data": "Unknown interpreter 'sh' in step 'second'"
    })json"},
        {"inline input of the wrong type",
         bash_step("echo {{ inputs.count }} {{ inputs.flag }}", {},
                   {{"count", inline_text("abc", DataType::Int)},
                    {"flag", inline_text("yes", DataType::Bool)}}),
         R"json({
      "type": "Execution",
      "data": "Input 'count' in step 'second': Expected int value, got: String(\"abc\")"
    })json"},
    };
    for (const auto& c : cases) {
        ChainBuilder chain;
        // A fresh builder per case; 'first' succeeds, showing that steps before the failure still
        // appear.
        chain.step("first", bash_step("echo one")).step("second", c.failing);
        EXPECT_EQ(chain.run_document(), R"json({
  "duration_ms": 0,
  "steps": {
    "first": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "stdout": "one"
    }
  },
  "errors": [
    )json" + c.error + R"json(
  ],
  "status": "nok"
})json") << c.what;
    }
}

// port holds the text 'eighty' as Int, which never converts. Input p fails and the message names
// the input, not the parameter; the document then has neither steps nor a parameters block, and a
// TypeConversion error for the parameter list follows the unresolved result.
TEST_F(ChainRunTest, ParameterOfTheWrongTypeFailsTheStepAndTheParameterList) {
    ChainBuilder chain;
    chain.parameter("env", YamlValue{std::string("prod")}, DataType::String)
        .parameter("port", YamlValue{std::string("eighty")}, DataType::Int)
        .step("serve", bash_step("echo {{ inputs.p }}", {}, {{"p", ref("parameters.port")}}))
        .result("url", "steps.serve.outputs.url");
    EXPECT_EQ(chain.run_document(), R"json({
  "duration_ms": 0,
  "errors": [
    {
      "type": "Execution",
      "data": "Parameter 'p' in step 'serve': Expected int value, got: String(\"eighty\")"
    },
    {
      "type": "UnresolvedReference",
      "data": {
        "reference": "steps.serve.outputs.url",
        "context": "Unresolved Reference 'url'"
      }
    },
    {
      "type": "TypeConversion",
      "data": {
        "expected": "int",
        "got": "String(\"eighty\")"
      }
    }
  ],
  "status": "nok"
})json");
}

// With no steps, results or parameters those keys are left out entirely and status is ok.
TEST_F(ChainRunTest, ChainWithoutSteps) {
    ChainBuilder chain;
    chain.helper.name = "empty";
    EXPECT_EQ(chain.run_document(), R"json({
  "name": "empty",
  "duration_ms": 0,
  "status": "ok"
})json");
}

// With the chain limit off, the slow step is stopped by its own 1 s limit; it is recorded with
// exit_code 1 and a Timeout error, and the run ends nok.
TEST_F(ChainRunTest, ChainTimeoutZeroLeavesEachStepItsOwnLimit) {
    Step slow = bash_step("sleep 10");
    slow.timeout = 1;
    ChainBuilder chain;
    chain.timeout(0).step("quick", bash_step("true")).step("slow", slow);
    EXPECT_EQ(chain.run_document(), R"json({
  "duration_ms": 0,
  "steps": {
    "quick": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0
    },
    "slow": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 1,
      "error": {
        "type": "Timeout",
        "data": {
          "context": "Step execution timed out",
          "timeout_secs": 1
        }
      }
    }
  },
  "errors": [
    {
      "type": "StepExecution",
      "data": {
        "step": "slow",
        "reason": "Step execution timed out timeout after 1s"
      }
    }
  ],
  "status": "nok"
})json");
}

// After a, 0.6 s of 1 s is used, so b starts with a budget rounded up to 1 s; after b, 1.2 s
// exceed the limit and c gets a Timeout error instead of a step entry.
TEST_F(ChainRunTest, ChainLimitIsCheckedBetweenSteps) {
    // Each step stays under its share of the budget (1 s); the third finds the limit passed.
    ChainBuilder chain;
    chain.timeout(1)
        .step("a", bash_step("sleep 0.6"))
        .step("b", bash_step("sleep 0.6"))
        .step("c", bash_step("echo never"));
    EXPECT_EQ(chain.run_document(), R"json({
  "duration_ms": 0,
  "steps": {
    "a": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0
    },
    "b": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0
    }
  },
  "errors": [
    {
      "type": "Timeout",
      "data": {
        "context": "Chain timed out before step 'c'",
        "timeout_secs": 1
      }
    }
  ],
  "status": "nok"
})json");
}

// resolve_input looks up parameters, or step outputs by their full reference text in the table,
// then converts by declared type. Lookups are exact: 'parameters.Env' misses 'env' and
// 'steps.a.outputs.c' misses the only key. Failures name input 'in' and step 'k', prefixed 'Input'
// for inline values and 'Parameter' for parameter references.
TEST(ChainResolveInput, ConvertsValuesAndNamesTheInputInFailures) {
    Chain chain;
    chain.parameters.insert_or_replace("ratio",
                                       Parameter{DataType::Float, YamlValue{std::string("half")}});
    chain.parameters.insert_or_replace("env",
                                       Parameter{DataType::String, YamlValue{std::string("prod")}});
    // Keys are whole reference strings, so a reference with extra dots still resolves when it
    // matches exactly.
    const OutputTable table = {{"steps.a.b.outputs.c.d", "dotted"}};
    struct Case {
        Input input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {inline_text("7", DataType::String), "7"},
        {Input{Input::Inline{DataType::Bool, YamlValue{true}}}, "true"},
        {ref("parameters.env"), "prod"},
        {ref("steps.a.b.outputs.c.d"), "dotted"},
        {inline_text("x", DataType::Float),
         "Execution: Chain execution failed: Input 'in' in step 'k': Expected float value, got: "
         "String(\"x\")"},
        {ref("parameters.ratio"),
         "Execution: Chain execution failed: Parameter 'in' in step 'k': Expected float value, "
         "got: String(\"half\")"},
        {ref("parameters.Env"),
         "UnresolvedReference: Unresolved reference 'parameters.Env' in step 'k'"},
        {ref("steps.a.outputs.c"),
         "UnresolvedReference: Unresolved reference 'steps.a.outputs.c' in step 'k'"},
    };
    for (const auto& c : cases) {
        const auto text = resolve_input(chain, "in", c.input, "k", table);
        // Turns either the text or the error's 'type: message' into one string so every case
        // compares the same way.
        EXPECT_EQ(text ? *text : std::string(text.error().type_name()) + ": " + text.error().text(),
                  c.expected);
    }
}

// remaining_budget gives 0 when the chain has no limit, otherwise the time left rounded up to
// whole seconds: 300 s with 61.5 s used leaves 238.5 s, reported as 239, and 10 s with 9.9 s used
// leaves 1. Once elapsed reaches the limit it returns an error naming the step about to run.
TEST(ChainTimeBudget, LeavesTheStepWhatRemainsInWholeSeconds) {
    using std::chrono::milliseconds;
    struct Case {
        std::uint64_t chain_timeout;
        milliseconds elapsed;
        std::uint64_t budget;
    };
    const std::vector<Case> cases = {
        {0, milliseconds(999'999), 0},  // no chain limit
        {1, milliseconds(0), 1},
        {1, milliseconds(999), 1},  // the first step is never stopped
        {10, milliseconds(9'900), 1},
        {300, milliseconds(61'500), 239},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remaining_budget(c.chain_timeout, c.elapsed, "k"), c.budget)
            << c.chain_timeout << " " << c.elapsed.count();
    }
    const auto used_up = remaining_budget(10, milliseconds(10'000), "deploy");
    ASSERT_FALSE(used_up);
    EXPECT_EQ(used_up.error().text(), "Chain timed out before step 'deploy' timeout after 10s");
}

}  // namespace
}  // namespace korvel
