/*
 * End-to-end tests of the --check option. Each test writes chain files into a temporary directory,
 * runs the program on them, and compares standard error, standard output and exit status exactly.
 * Every located problem is prefixed with file:line:column, and problems appear in order of
 * position with warnings and errors interleaved. A closing tally ends the report. Any error makes
 * the status 1, while warnings alone leave it 0 and print nothing to standard output.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

// Every kind of problem at once; a run would stop at the first and find some only on the way.
const std::string kFaultyChain = R"yaml(name: demo
timout: 30
parameters:
  count:
    type: int
    value: abc
stpes: {}
steps:
  build:
    type: bash
    script: touch {{ inputs.marker }}
  build:
    type: bash
    timout: 5
    inputs:
      c: {ref: parameters.count, value: 3}
      n: {type: int, value: 2.5}
      unused: {value: x}
    script: echo {{ inputs.c }} {{ inputs.n }} {{ inputs.missing }} {{ inputs.later }}
    outputs:
      v: {pattern: "v=(\\S+"}
  deploy:
    type: pyhton3
    inputs:
      later: {ref: steps.after.outputs.y}
    script: print({{ inputs.later }})
  after:
    type: bash
    script: echo y=1
    outputs:
      y: {pattern: "y=(.*)"}
results:
  r: {ref: steps.nope.outputs.v, type: string}
)yaml";

// The tally counts the expected lines: errors at 4:3, 17:7, 18:7, 19:5 twice, 21:11, 23:5, 25:7
// and 33:3 make 9, and warnings at 2:1, 7:1, 12:3, 14:5, 16:34 and 33:34 make 6. The first 'build'
// raises nothing about its undeclared 'marker', because the second 'build' replaces it. The two
// 19:5 lines sit at the script key and follow the order the names appear in the script. 'later' is
// reported because it is declared only in 'deploy'.
TEST(CheckOption, ReportsEveryProblemWithItsPlaceAndRunsNothing) {
    const TempDir dir;
    const std::string chain = dir.write("faulty.yaml", kFaultyChain);
    const KorvelRun run = run_korvel({"--check", chain});
    // Located lines use this prefix; the tally line at the end takes the bare file name followed
    // by ": ".
    const std::string f = chain + ":";
    EXPECT_EQ(run.err,
              f + "2:1: warning: unknown chain key 'timout' is ignored; did you mean 'timeout'?\n" +
              f + "4:3: error: Parameter 'count': Expected int value, got: String(\"abc\")\n" +
              f + "7:1: warning: unknown chain key 'stpes' is ignored; did you mean 'steps'?\n" +
              f + "12:3: warning: step 'build' is written twice: this one replaces the earlier "
                  "one\n" +
              f + "14:5: warning: unknown step key 'timout' is ignored; did you mean 'timeout'?\n" +
              f + "16:34: warning: key 'value' is ignored: an input with 'ref' takes its value "
                  "from the reference\n" +
              f + "17:7: error: Input 'n' in step 'build': Expected int value, got: "
                  "Number(2.5)\n" +
              f + "18:7: error: Step 'build' has input 'unused' that is declared but never used "
                  "in the script\n" +
              f + "19:5: error: Step 'build' script references input 'missing' that is not "
                  "declared\n" +
              f + "19:5: error: Step 'build' script references input 'later' that is not "
                  "declared\n" +
              f + "21:11: error: Output 'v' in step 'build' has invalid regex pattern "
                  "'v=(\\S+': regex parse error: v=(\\S+ ^ error: unclosed group\n" +
              f + "23:5: error: Unknown interpreter 'pyhton3' in step 'deploy'; did you mean "
                  "'python3'?\n" +
              f + "25:7: error: Input 'later' in step 'deploy' references "
                  "'steps.after.outputs.y', which is a future step output\n" +
              f + "33:3: error: Unresolved reference 'steps.nope.outputs.v' in chain result "
                  "'r'\n" +
              f + "33:34: warning: unknown result key 'type' is ignored\n" + chain +
              ": 9 errors, 6 warnings\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::ifstream(dir.path() + "/marker").good());
}

TEST(CheckOption, PassesAChainWithWarningsOnly) {
    const TempDir dir;
    const std::string clean = dir.write("clean.yaml", "steps:\n  a:\n    type: bash\n"
                                                      "    script: echo hi\n");
    // The file may come before --check. A clean chain prints one "no problems found" line and
    // exits 0.
    const KorvelRun quiet = run_korvel({clean, "--check"});
    EXPECT_EQ(quiet.err, clean + ": no problems found\n");
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.status, 0);

    const std::string warned = dir.write("warned.yaml", "steps:\n  a:\n    type: bash\n"
                                                        "    script: echo hi\n    timout: 5\n");
    const KorvelRun run = run_korvel({"--check", warned});
    // A warning-only run lists its warnings, ends with a tally that uses the singular "warning",
    // and still exits 0.
    EXPECT_EQ(run.err, warned + ":5:5: warning: unknown step key 'timout' is ignored; did you "
                                "mean 'timeout'?\n" + warned + ": 0 errors, 1 warning\n");
    EXPECT_EQ(run.status, 0);
}

TEST(CheckOption, ReportsWhatStopsTheReadingAndTheSettings) {
    const TempDir dir;
    const std::string parameters = "parameters:\n  n:\n    type: int\n    value: 1\n";
    const std::string chain = dir.write("chain.yaml", parameters + "steps: {}\n");
    const std::string shape = dir.write("shape.yaml", "stepz: 1\nsteps:\n  a:\n    type: bash\n");
    struct CheckCase {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<CheckCase> cases = {
        {{"--check", shape},
         shape + ":1:1: warning: unknown chain key 'stepz' is ignored; did you mean 'steps'?\n" +
             shape + ":4:5: error: steps.a: missing field `script`\n" + shape +
             ": 1 error, 1 warning\n"},
        {{"--check", chain, "--set", "n=x"},
         chain + ": error: Parameter 'n' is of type int, which 'x' of '--set n=x' is not; "
                 "declared parameters: 'n' (int)\n" + chain + ": 1 error, 0 warnings\n"},
        {{"--check", dir.path() + "/missing.yaml"},
         dir.path() + "/missing.yaml: error: Failed to read file '" + dir.path() +
             "/missing.yaml': No such file or directory (os error 2)\n" + dir.path() +
             "/missing.yaml: 1 error, 0 warnings\n"},
    };
    for (const auto& c : cases) {
        const KorvelRun run = run_korvel(c.args);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 1);
    }
}

}  // namespace
}  // namespace korvel::testing
