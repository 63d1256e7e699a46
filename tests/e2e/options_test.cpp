/*
 * Runs korvel through run_korvel with various command-line options and checks the exit status,
 * standard output and standard error of each run. Options may stand before or after the chain
 * file. --exit-code turns a nok document into status 2, and --set replaces declared parameters
 * once their types accept the values. '-' reads the chain from standard input, and NO_COLOR or
 * --color=never leave colour out. Every refusal goes through expect_refusals, which wants only the
 * banner on standard output, one error report and status 1.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

// Declares one parameter of each type the messages name: version has no type and is reported as
// string, then int, float and bool. The step echoes version and count, so by default its stdout is
// '1.0 x1', and any --set shows there too.
const std::string kParameterChain = R"(name: release
parameters:
  version:
    value: "1.0"
  count:
    type: int
    value: 1
  ratio:
    type: float
    value: 0.5
  dry:
    type: bool
    value: true
steps:
  show:
    type: bash
    inputs:
      v: {ref: parameters.version}
      c: {ref: parameters.count}
    script: echo "{{ inputs.v }} x{{ inputs.c }}"
)";

// The stdout of build, 'built', holds no 'version=' for the output pattern to match; the document
// of this chain is nok, which the --exit-code test relies on.
const std::string kFailingChain = R"(steps:
  build:
    type: bash
    script: echo built
    outputs:
      version:
        pattern: version=(\S+)
  after:
    type: bash
    script: echo never
)";

// nlohmann::json::parse throws on output that is not JSON, so a run that printed no document fails
// the test there.
nlohmann::json document_of(const KorvelRun& run) { return nlohmann::json::parse(run.out); }

TEST(ExitCodeOption, TwoAfterANokDocumentWhereverItStands) {
    const TempDir dir;
    const std::string failing = dir.write("failing.yaml", kFailingChain);
    const std::string passing = dir.write("passing.yaml", kParameterChain);
    const KorvelRun plain = run_korvel({failing});
    // Without --exit-code the nok document still ends with status 0.
    EXPECT_EQ(plain.status, 0);
    for (const auto& args : {std::vector<std::string>{"--exit-code", failing},
                             std::vector<std::string>{failing, "--exit-code"}}) {
        const KorvelRun run = run_korvel(args);
        EXPECT_EQ(run.status, 2);
        // The document is the same with --exit-code as without; only the status changes, wherever
        // the option stands.
        EXPECT_EQ(without_durations(run.out), without_durations(plain.out));
        EXPECT_EQ(run.err, "");
    }
    // A chain that passes keeps status 0 under --exit-code.
    const KorvelRun ok = run_korvel({"--exit-code", passing});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(document_of(ok)["status"], "ok");
}

TEST(SetOption, ReplacesParametersAsTheirTypesReadThem) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", kParameterChain);
    // --set works both as a separate argument and as --set=NAME=VALUE.
    const KorvelRun run = run_korvel({chain, "--set", "version=2.0", "--set=count=0x10",
                                      "--set", "ratio=3", "--set", "dry=false"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json document = document_of(run);
    // Each value is kept in the document as a string: count=0x10 is read as hexadecimal and
    // recorded as '16', and ratio=3 stays '3'.
    EXPECT_EQ(document["parameters"],
              (nlohmann::json{{"version", "2.0"}, {"count", "16"}, {"ratio", "3"}, {"dry", "false"}}));
    EXPECT_EQ(document["steps"]["show"]["stdout"], "2.0 x16");
    // A value may hold '=' and be empty.
    const KorvelRun equals = run_korvel({"--set", "version=a=b", chain});
    EXPECT_EQ(document_of(equals)["parameters"]["version"], "a=b");
    const KorvelRun empty = run_korvel({"--set", "version=", chain});
    EXPECT_EQ(document_of(empty)["parameters"]["version"], "");
}

// The arguments of one run and the message its error report must carry.
struct RefusalCase {
    std::vector<std::string> args;
    std::string message;
};

/// Each refusal is an error report with nothing run: a step that ran would leave its mark.
void expect_refusals(const std::vector<RefusalCase>& cases) {
    for (const auto& c : cases) {
        const KorvelRun run = run_korvel(c.args);
        // kBanner alone on standard output shows no document was printed.
        EXPECT_EQ(run.out, kBanner) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.err, error_report(c.message)) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.status, 1) << ::testing::PrintToString(c.args);
    }
}

TEST(SetOption, RefusesUndeclaredNamesAndValuesTheTypeRefuses) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", kParameterChain);
    const std::string bare = dir.write("bare.yaml", "steps: {}\n");
    const std::string declared =
        "declared parameters: 'version' (string), 'count' (int), 'ratio' (float), 'dry' (bool)";
    // The list of declared names and types follows each message, or a note that there are none.
    // 9223372036854775808 is one past the largest signed 64-bit value, so it is refused as an int,
    // as is 2.5. Only 'false' is shown to pass for bool, and here 'yes' is refused.
    expect_refusals({
        {{chain, "--set", "relase=2.0"},
         "Parameter 'relase' of '--set relase=2.0' is not declared; " + declared},
        {{chain, "--set", "count=abc"},
         "Parameter 'count' is of type int, which 'abc' of '--set count=abc' is not; " + declared},
        {{chain, "--set", "count=2.5"},
         "Parameter 'count' is of type int, which '2.5' of '--set count=2.5' is not; " + declared},
        {{chain, "--set", "count=9223372036854775808"},
         "Parameter 'count' is of type int, which '9223372036854775808' of "
         "'--set count=9223372036854775808' is not; " + declared},
        {{chain, "--set", "ratio=fast"},
         "Parameter 'ratio' is of type float, which 'fast' of '--set ratio=fast' is not; " +
             declared},
        {{chain, "--set", "dry=yes"},
         "Parameter 'dry' is of type bool, which 'yes' of '--set dry=yes' is not; " + declared},
        {{bare, "--set", "x=1"},
         "Parameter 'x' of '--set x=1' is not declared; the chain declares no parameters"},
    });
}

TEST(CommandLineOptions, RefuseMisuseWithNothingRun) {
    const TempDir dir;
    // The step touches 'ran' in the temporary directory, so any run that got as far as running it
    // leaves that file behind.
    const std::string chain = dir.write("chain.yaml", "steps:\n  a:\n    type: bash\n"
                                                      "    script: touch " + dir.path() + "/ran\n");
    // Misspelt options get the nearest option as a suggestion, whether or not they carry a value.
    // --set needs a non-empty NAME and an '='. Names and options given twice are refused even with
    // different values, and with no chain file the usage is shown.
    expect_refusals({
        {{"--chek", chain}, "Unknown option '--chek': did you mean '--check'?"},
        {{chain, "--exit-cod"}, "Unknown option '--exit-cod': did you mean '--exit-code'?"},
        {{chain, "--colour=never"}, "Unknown option '--colour=never': did you mean '--color'?"},
        {{chain, "--strem"}, "Unknown option '--strem': did you mean '--stream'?"},
        {{chain, "--progres=auto"}, "Unknown option '--progres=auto': did you mean '--progress'?"},
        {{"--set", "x", chain}, "Option '--set' needs NAME=VALUE, not 'x'"},
        {{chain, "--set", "=1"}, "Option '--set' needs NAME=VALUE, not '=1'"},
        {{chain, "--set"}, "Option '--set' needs NAME=VALUE"},
        {{chain, "--set", "a=1", "--set", "a=2"}, "Parameter 'a' is set twice"},
        {{chain, "--progress=sometimes"},
         "Option '--progress' does not take 'sometimes': use --progress=auto, "
         "--progress=always or --progress=never"},
        {{chain, "--progress"},
         "Option '--progress' needs a value: --progress=auto, --progress=always or "
         "--progress=never"},
        {{chain, "--color=blue"},
         "Option '--color' does not take 'blue': use --color=auto, --color=always or "
         "--color=never"},
        {{chain, "--color=never", "--color=always"}, "Option '--color' is given twice"},
        {{chain, "--exit-code", "--exit-code"}, "Option '--exit-code' is given twice"},
        {{chain, "--check=yes"}, "Option '--check' takes no value"},
        {{"--exit-code"}, "No chain file given: korvel [OPTIONS] <filename>"},
    });
    // The marker file is absent, so none of the refusals ran a step.
    EXPECT_FALSE(std::ifstream(dir.path() + "/ran").good());
}

TEST(CommandLineOptions, ArgumentsAfterTheFileAreIgnoredQuietlyOffATerminal) {
    const TempDir dir;
    const std::string chain = dir.write("chain.yaml", kParameterChain);
    const KorvelRun plain = run_korvel({chain});
    // Off a terminal, anything after the chain file, even --help or a second file, is ignored
    // without a word.
    const KorvelRun extra = run_korvel({chain, "version=2.0", "--help", "other.yaml"});
    EXPECT_EQ(without_durations(extra.out), without_durations(plain.out));
    EXPECT_EQ(extra.err, "");
    EXPECT_EQ(extra.status, 0);
}

TEST(CommandLineOptions, OptionsAroundARequestApplyToItAndNothingElseIsRead) {
    // -V or --version wins over anything around it: a misspelt option, a missing chain, a --set
    // that takes the file name as its value, or a refused --color. With --color=never the version
    // line is plain.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--color=never", "-V", "--chek"},
          std::vector<std::string>{"-V", "--color=never", "--set", "missing.yaml"},
          std::vector<std::string>{"--version", "--color=blue", "--color=never"}}) {
        const KorvelRun run = run_korvel(args);
        EXPECT_EQ(run.out, "korvel 0.9.0\n") << ::testing::PrintToString(args);
        EXPECT_EQ(run.err, "") << ::testing::PrintToString(args);
        EXPECT_EQ(run.status, 0) << ::testing::PrintToString(args);
    }
}

TEST(StandardInput, DashReadsTheChainFromIt) {
    const TempDir dir;
    KorvelOptions options;
    options.input_path = dir.write("chain.yaml", kParameterChain);
    // The chain file becomes korvel's standard input, and a --set after '-' still applies, giving
    // '3 x1'.
    const KorvelRun run = run_korvel({"-", "--set", "version=3"}, options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(document_of(run)["steps"]["show"]["stdout"], "3 x1");

    // Empty input is a YAML parse error that names '-' as the file.
    options.input_path = dir.write("empty.yaml", "");
    const KorvelRun empty = run_korvel({"-"}, options);
    EXPECT_EQ(empty.err, error_report("Failed to parse YAML in '-': EOF while parsing a value"));
    EXPECT_EQ(empty.status, 1);

    // A lone 0xE9 byte is not valid UTF-8, so reading fails before any YAML is parsed.
    options.input_path = dir.write("latin1.yaml", "name: caf\xe9\n");
    const KorvelRun latin1 = run_korvel({"-"}, options);
    EXPECT_EQ(latin1.err,
              error_report("Failed to read file '-': stream did not contain valid UTF-8"));
    EXPECT_EQ(latin1.status, 1);
}

TEST(Colour, NoColorAndColorNeverLeaveEverySequenceOut) {
    // The uncoloured form of the error report: a blank line, then the plain 'Error:' line.
    const std::string report =
        "\nError: Failed to read file 'missing.yaml': No such file or directory (os error 2)\n";
    struct ColourCase {
        std::vector<std::string> environment;
        std::vector<std::string> args;
        bool coloured;
    };
    // Only the last case is coloured. A non-empty NO_COLOR wins even over --color=always, while an
    // empty NO_COLOR is ignored. An uncoloured run prints the plain version line where a coloured
    // one prints kBanner.
    const std::vector<ColourCase> cases = {
        {{"NO_COLOR=1"}, {"missing.yaml"}, false},
        {{"NO_COLOR=1"}, {"--color=always", "missing.yaml"}, false},
        {{}, {"missing.yaml", "--color=never"}, false},
        // Neither stream is a terminal here.
        {{}, {"--color=auto", "missing.yaml"}, false},
        {{"NO_COLOR="}, {"missing.yaml"}, true},
    };
    for (const auto& c : cases) {
        KorvelOptions options;
        options.environment = c.environment;
        const KorvelRun run = run_korvel(c.args, options);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(run.out, c.coloured ? kBanner : "korvel 0.9.0\n") << shown;
        EXPECT_EQ(run.err, c.coloured ? error_report("Failed to read file 'missing.yaml': No such "
                                                     "file or directory (os error 2)")
                                      : report)
            << shown;
        EXPECT_EQ(run.status, 1) << shown;
    }
    KorvelOptions options;
    options.environment = {"NO_COLOR=yes"};
    const KorvelRun help = run_korvel({"--help"}, options);
    // --help under NO_COLOR holds no escape byte at all.
    EXPECT_EQ(help.out.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace korvel::testing
