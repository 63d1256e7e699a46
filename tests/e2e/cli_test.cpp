/*
 * Runs the korvel executable through run_korvel and checks its standard output, standard error and
 * exit status exactly. Only the first argument is looked at, and only an exact spelling counts as
 * a switch; anything else is read as a chain file name. Files that cannot be read or are not
 * chains print the banner, report on standard error and exit with status 1.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

// The expected help text, byte for byte and escape sequences included, so any edit to the
// program's help must be mirrored here; with no arguments it is printed without the banner.
const std::string kUsage =
    "\n"
    "\x1b[1mUsage\x1b[0m:\n"
    "korvel <filename>\n"
    "\n"
    "\x1b[1mOptions\x1b[0m:\n"
    "-h, --help     Print this help\n"
    "-V, --version  Print version information\n"
    "    --schema   Print the JSON Schema of chain files\n"
    "    --check             Check the chain and report every problem; run nothing\n"
    "    --set NAME=VALUE    Run with VALUE for the parameter NAME (repeatable)\n"
    "    --exit-code         Exit with status 2 when the chain's status is \"nok\"\n"
    "    --progress=WHEN     Show steps on standard error: auto, always or never\n"
    "    --stream            Copy each step's output to standard error as it comes\n"
    "    --color=WHEN        Colour: always (default), never, auto\n";

// One invocation and everything it must produce; status is the process exit status.
struct CommandLineCase {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

// Arguments after the first are ignored: help wins over a following -V, and -V followed by a file
// name never opens that file.
TEST(CommandLine, AnswersEachFormOfTheFirstArgument) {
    const std::vector<CommandLineCase> cases = {
        {{}, kUsage, "", 0},
        {{"-h"}, kBanner + kUsage, "", 0},
        {{"--help"}, kBanner + kUsage, "", 0},
        {{"-V"}, kBanner, "", 0},
        {{"--version"}, kBanner, "", 0},
        {{"-V", "missing.yaml"}, kBanner, "", 0},
        {{"--help", "-V"}, kBanner + kUsage, "", 0},
    };
    for (const auto& c : cases) {
        const KorvelRun run = run_korvel(c.args);
        // Tags each failed check with the argument vector, so the failing row can be told apart.
        EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.err) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args);
    }
}

// KORVEL_SCHEMA is a path given to the build; the file is read raw so the output can be compared
// byte for byte, and a trailing file name leaves the output unchanged.
TEST(CommandLine, PrintsTheSchemaItWasBuiltWith) {
    std::ifstream file(KORVEL_SCHEMA, std::ios::binary);
    std::ostringstream schema;
    schema << file.rdbuf();
    // Stops here if the schema file could not be read, rather than comparing against nothing.
    ASSERT_FALSE(schema.str().empty());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--schema"}, {"--schema", "chain.yaml"}}) {
        const KorvelRun run = run_korvel(args);
        EXPECT_EQ(run.out, schema.str());
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

// Case changes, combined short switches, near misses and a bare -- all reach the file reader,
// which fails with ENOENT.
TEST(CommandLine, LookalikeSwitchesAreFileNames) {
    for (const std::string arg : {"-H", "--Help", "-v", "-hV", "--versions", "--Schema", "--"}) {
        const KorvelRun run = run_korvel({arg});
        EXPECT_EQ(run.out, kBanner) << arg;
        EXPECT_EQ(run.err, error_report("Failed to read file '" + arg +
                                        "': No such file or directory (os error 2)"))
            << arg;
        EXPECT_EQ(run.status, 1) << arg;
    }
}

// Once the first argument is a file name, a switch after it is not honoured.
TEST(CommandLine, OnlyTheFirstFileNameIsUsed) {
    const KorvelRun run = run_korvel({"first-missing.yaml", "--help"});
    EXPECT_EQ(run.out, kBanner);
    EXPECT_EQ(run.err, error_report("Failed to read file 'first-missing.yaml': No such file or "
                                    "directory (os error 2)"));
    EXPECT_EQ(run.status, 1);
}

TEST(ChainLoading, ReportsUnreadableFiles) {
    const std::string directory = KORVEL_EXAMPLES;
    const TempDir dir;
    // The text is not valid UTF-8, as the expected message says; write returns the file's full
    // path, which is used both as the argument and in the message.
    const std::string not_utf8 = dir.write("latin1.yaml", "name: caf\xe9\n");
    const std::vector<CommandLineCase> cases = {
        {{directory},
         kBanner,
         error_report("Failed to read file '" + directory + "': Is a directory (os error 21)"),
         1},
        {{not_utf8},
         kBanner,
         error_report("Failed to read file '" + not_utf8 + "': stream did not contain valid UTF-8"),
         1},
        // A file that never ends is refused once it passes 128 MiB.
        {{"/dev/zero"},
         kBanner,
         error_report("Failed to read file '/dev/zero': File too large (os error 27)"),
         1},
    };
    for (const auto& c : cases) {
        const KorvelRun run = run_korvel(c.args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
    }
}

TEST(ChainLoading, ReportsDocumentsThatAreNotChains) {
    struct DocumentCase {
        std::string name;
        std::string text;
        std::string source;
    };
    const std::vector<DocumentCase> cases = {
        {"scalar.yaml", "just words\n",
         "invalid type: string \"just words\", expected struct ChainHelper"},
        {"list.yaml", "# steps\n- build\n",
         "invalid type: sequence, expected struct ChainHelper at line 2 column 1"},
        {"empty.yaml", "", "EOF while parsing a value"},
        {"no-script.yaml", "name: demo\nsteps:\n  build:\n    type: bash\n",
         "steps.build: missing field `script` at line 4 column 5"},
        {"broken.yaml", "steps: [\n",
         "did not find expected node content at line 2 column 1, "
         "while parsing a flow node"},
    };
    for (const auto& c : cases) {
        const TempDir dir;
        const std::string file = dir.write(c.name, c.text);
        const KorvelRun run = run_korvel({file});
        EXPECT_EQ(run.out, kBanner) << c.name;
        EXPECT_EQ(run.err, error_report("Failed to parse YAML in '" + file + "': " + c.source))
            << c.name;
        EXPECT_EQ(run.status, 1) << c.name;
    }
}

}  // namespace
}  // namespace korvel::testing
