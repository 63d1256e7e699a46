/*
 * End-to-end tests of running a chain's steps in order. Each test writes a YAML chain to a
 * temporary directory, runs korvel on it, and compares status and output with exact expected text.
 * The cases cover a later step failing after an earlier one succeeds, pattern capture with and
 * without the R flag, and empty chains. They also cover chains refused at validation before any
 * step runs, and an unknown interpreter met partway through the chain.
 */
#include <gtest/gtest.h>

#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

// The chain file lives until this function returns, which is after korvel has ended. Its path is
// korvel's only argument.
KorvelRun run_chain(const std::string& yaml) {
    const TempDir dir;
    return run_korvel({dir.write("chain.yaml", yaml)});
}

// deploy's output pattern does not match, which puts an error on deploy, leaves `url` out of
// results and adds two entries to errors. `version` still resolves from build.
TEST(RunSequence, PrintsTheWholeDocumentOfAFailedChainAndExitsZero) {
    const KorvelRun run = run_chain(R"(name: demo
parameters:
  env: {value: prod}
steps:
  build:
    name: Build
    type: bash
    inputs:
      target: {ref: parameters.env}
    script: |
      echo "building for {{ inputs.target }}"
      echo "version=1.2.3"
    outputs:
      version: {pattern: 'version=(\S+)'}
  deploy:
    type: bash
    inputs:
      version: {ref: steps.build.outputs.version}
    script: echo "deploying {{ inputs.version }}"
    outputs:
      url: {pattern: 'url=(\S+)'}
results:
  version: {ref: steps.build.outputs.version}
  url: {ref: steps.deploy.outputs.url}
)");
    // deploy has no outputs key because its only output failed, and its name is null because it
    // declares none.
    expect_document(run, R"({
  "name": "demo",
  "duration_ms": 0,
  "parameters": {
    "env": "prod"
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
        "version": "1.2.3"
      },
      "stdout": "building for prod"
    },
    "deploy": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "inputs": {
        "version": "1.2.3"
      },
      "stdout": "deploying 1.2.3",
      "error": {
        "type": "Execution",
        "data": "Output 'url' pattern 'url=(\\S+)' did not match stdout"
      }
    }
  },
  "results": {
    "version": "1.2.3"
  },
  "errors": [
    {
      "type": "StepExecution",
      "data": {
        "step": "deploy",
        "reason": "Chain execution failed: Output 'url' pattern 'url=(\\S+)' did not match stdout"
      }
    },
    {
      "type": "UnresolvedReference",
      "data": {
        "reference": "steps.deploy.outputs.url",
        "context": "Unresolved Reference 'url'"
      }
    }
  ],
  "status": "nok"
}
)");
}

// Windows interpreters end lines with "\r\n": under (?R) the '\r' is part of the line end, not
// of the value, while a pattern without it keeps the '\r'.
TEST(RunSequence, TheCrlfFlagCapturesValuesWithoutTheCarriageReturn) {
    // stdout is "name=alpha\r\nversion=1.2\r\nok\r\n". Under (?mR), version captures "1.2". Under
    // (?m) alone, '.' also takes the '\r' before "$" matches at '\n', so name captures "alpha\r".
    const KorvelRun run = run_chain(R"(name: windows
steps:
  report:
    type: bash
    script: printf 'name=alpha\r\nversion=1.2\r\nok\r\n'
    outputs:
      version: {pattern: '(?mR)^version=(.*)$'}
      name: {pattern: '(?m)^name=(.*)$'}
)");
    // Exits 0 even though the two captures differ in shape.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(without_durations(run.out), R"({
  "name": "windows",
  "duration_ms": 0,
  "steps": {
    "report": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "outputs": {
        "version": "1.2",
        "name": "alpha\r"
      },
      "stdout": "ok"
    }
  },
  "status": "ok"
}
)");
}

// "---\n" is a document with no content. Both chains print only duration and status, and a given
// name comes before them.
TEST(RunSequence, AnEmptyChainHasOnlyDurationAndStatus) {
    const KorvelRun unnamed = run_chain("---\n");
    EXPECT_EQ(unnamed.status, 0);
    EXPECT_EQ(without_durations(unnamed.out),
              "{\n  \"duration_ms\": 0,\n  \"status\": \"ok\"\n}\n");

    const KorvelRun named = run_chain("name: nothing\n");
    EXPECT_EQ(without_durations(named.out),
              "{\n  \"name\": \"nothing\",\n  \"duration_ms\": 0,\n  \"status\": \"ok\"\n}\n");
}

// Each chain is refused before any step runs: status 1, the banner alone on stdout, and only the
// report on stderr. The cases are a reference to a later step's output, an undeclared input in a
// script, and an invalid output regex. The regex message names the step by its name, not its key.
// The last case is a result referring to parameters declared after results.
TEST(RunSequence, AnInvalidChainRunsNothingAndReportsWhy) {
    struct Case {
        std::string yaml;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"(steps:
  first:
    type: bash
    inputs:
      v: {ref: steps.second.outputs.x}
    script: touch should-not-exist; echo {{ inputs.v }}
  second:
    type: bash
    script: echo x=1
    outputs:
      x: {pattern: 'x=(\d)'}
)",
         "Chain validation failed: Input 'v' in step 'first' references "
         "'steps.second.outputs.x', which is a future step output"},
        {R"(steps:
  only:
    type: bash
    script: echo {{ inputs.missing }}
)",
         "Chain validation failed: Step 'only' script references input 'missing' that is not "
         "declared"},
        {R"(steps:
  only:
    name: The only step
    type: bash
    script: echo hi
    outputs:
      broken: {pattern: '('}
)",
         "Chain validation failed: Output 'broken' in step 'The only step' has invalid regex "
         "pattern '(': regex parse error:\n    (\n    ^\nerror: unclosed group"},
        {R"(steps:
  only:
    type: bash
    script: echo hi
results:
  env: {ref: parameters.env}
parameters:
  env: {value: prod}
)",
         "Unresolved reference 'parameters.env' in chain result 'env'"},
    };
    // The YAML is streamed after each failed expectation, so the failing case can be identified.
    for (const auto& c : cases) {
        const KorvelRun run = run_chain(c.yaml);
        EXPECT_EQ(run.status, 1) << c.yaml;
        EXPECT_EQ(run.out, kBanner) << c.yaml;
        EXPECT_EQ(run.err, error_report(c.message)) << c.yaml;
    }
}

// The interpreter is checked only when its step is reached. first runs, second ends the chain with
// a Validation error, and third never appears. Status is still 0.
TEST(RunSequence, AnUnknownInterpreterStopsTheChainWhenItsStepIsReached) {
    const KorvelRun run = run_chain(R"(steps:
  first:
    type: bash
    script: echo one
  second:
    type: sh
    script: echo two
  third:
    type: bash
    script: echo three
)");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(without_durations(run.out), R"({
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
    {
      "type": "Validation",
      "data": "Unknown interpreter 'sh' in step 'second'"
    }
  ],
  "status": "nok"
}
)");
}

}  // namespace
}  // namespace korvel::testing
