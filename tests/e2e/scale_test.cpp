/*
 * Scale tests: a step that prints 200 MB, chains of 20,000 and 2,000 steps generated by
 * long_chain, and YAML nesting at the reader's depth limit. The first three tests give korvel a
 * TMPDIR of its own, then check that it holds no entries afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

TEST(Scale, AStepPrinting200MegabytesIsCapturedWhole) {
    // The script prints this many 'x', a newline from echo, then "tail=end", which the output
    // pattern captures.
    constexpr std::size_t kBytes = 200'000'000;
    const TempDir work;
    const TempDir tmp;
    const KorvelRun run = run_korvel({work.write("chain.yaml", R"(steps:
  flood:
    type: bash
    script: |
      head -c )" + std::to_string(kBytes) + R"( /dev/zero | tr '\0' x
      echo
      echo tail=end
    outputs:
      tail: {pattern: 'tail=(\w+)'}
  after:
    type: bash
    inputs:
      tail: {ref: steps.flood.outputs.tail}
    script: echo "after {{ inputs.tail }}"
)")},
                                     with_tmpdir(tmp.path()));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string opening = R"("stdout": ")";
    // flood is the first step, so the first "stdout" key found is its own, and `first` points at
    // its first 'x'.
    const std::size_t first = run.out.find(opening) + opening.size();
    // find_first_not_of returns the first non-'x', so equality means exactly kBytes of them.
    ASSERT_EQ(run.out.find_first_not_of('x', first), first + kBytes);
    // The rest of the document, with the run of x shortened to one.
    const std::string rest = run.out.substr(0, first + 1) + run.out.substr(first + kBytes);
    EXPECT_EQ(without_durations(rest), R"({
  "duration_ms": 0,
  "steps": {
    "flood": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "outputs": {
        "tail": "end"
      },
      "stdout": "x"
    },
    "after": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "inputs": {
        "tail": "end"
      },
      "stdout": "after end"
    }
  },
  "status": "ok"
}
)");
    // The empty list shows korvel left no files in its TMPDIR.
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{});
}

/// Steps s1 to s`count`: s1 captures "first", the last one refers to `last_reference`, and
/// each one between runs the interpreter "noop" (the program `true`, the cheapest to start).
std::string long_chain(int count, const std::string& last_reference) {
    std::string text = R"(interpreters:
  noop: {command: 'true', args: [], extension: .sh}
steps:
  s1:
    type: bash
    script: echo v=first
    outputs:
      v: {pattern: 'v=(\w+)'}
)";
    // Steps s2 to s(count-1) use noop. For example, count 4 gives s1 bash, s2 and s3 noop, and s4
    // bash.
    for (int i = 2; i < count; ++i) {
        text += "  s" + std::to_string(i) + ":\n    type: noop\n    script: ignored\n";
    }
    // Only the last step takes an input, and it refers to `last_reference`.
    text += "  s" + std::to_string(count) + R"(:
    type: bash
    inputs:
      v: {ref: )" +
            last_reference +
            R"(}
    script: echo "seen={{ inputs.v }}"
    outputs:
      seen: {pattern: 'seen=(\w+)'}
)";
    return text;
}

// The missing output of s1 is reported against s20000, the last step. The banner alone on stdout
// shows that no step ran.
TEST(Scale, TwentyThousandStepsAreAllReadAndChecked) {
    const TempDir work;
    const TempDir tmp;
    const KorvelRun run =
        run_korvel({work.write("chain.yaml", long_chain(20'000, "steps.s1.outputs.missing"))},
                   with_tmpdir(tmp.path()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBanner);
    EXPECT_EQ(run.err, error_report("Unresolved reference 'steps.s1.outputs.missing' in step "
                                    "'s20000'"));
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{});
}

// Each step starts a process, about a millisecond apiece here: 2,000 keep the test short.
TEST(Scale, TwoThousandStepsRunInOrderAndPassAnOutputAlong) {
    // Must stay 2,000 to match the literal s2000 in the results reference and in the expected
    // text.
    constexpr int kSteps = 2'000;
    const TempDir work;
    const TempDir tmp;
    const KorvelRun run = run_korvel(
        {work.write("chain.yaml", long_chain(kSteps, "steps.s1.outputs.v") +
                                      "results:\n  seen: {ref: steps.s2000.outputs.seen}\n")},
        with_tmpdir(tmp.path()));
    std::string expected = R"({
  "duration_ms": 0,
  "steps": {
    "s1": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "outputs": {
        "v": "first"
      }
    },
)";
    // The middle steps run `true`, which prints nothing, so they have neither stdout nor outputs.
    for (int i = 2; i < kSteps; ++i) {
        expected += "    \"s" + std::to_string(i) + R"(": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0
    },
)";
    }
    expected += R"(    "s2000": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "inputs": {
        "v": "first"
      },
      "outputs": {
        "seen": "first"
      }
    }
  },
  "results": {
    "seen": "first"
  },
  "status": "ok"
}
)";
    expect_document(run, expected);
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{});
}

/// A chain whose step carries, under a key the reader ignores, lists nested `depth` deep; the
/// document's own mappings add three levels.
std::string nested_chain(int depth) {
    // Depth 2 gives "notes: [[]]".
    return "steps:\n  a:\n    type: bash\n    script: echo ran\n    notes: " +
           std::string(depth, '[') + std::string(depth, ']') + "\n";
}

TEST(Scale, TheDeepestNestingIsAcceptedAndOneLevelMoreIsRefused) {
    const TempDir work;
    const KorvelRun deepest = run_korvel({work.write("deepest.yaml", nested_chain(125))});
    expect_document(deepest, R"({
  "duration_ms": 0,
  "steps": {
    "a": {
      "name": null,
      "duration_ms": 0,
      "exit_code": 0,
      "stdout": "ran"
    }
  },
  "status": "ok"
}
)");
    const std::string too_deep = work.write("too-deep.yaml", nested_chain(126));
    const KorvelRun refused = run_korvel({too_deep});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, kBanner);
    EXPECT_EQ(refused.err, error_report("Failed to parse YAML in '" + too_deep +
                                        "': recursion limit exceeded at line 5 column 137"));
}

}  // namespace
}  // namespace korvel::testing
