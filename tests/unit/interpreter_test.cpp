/*
 * Tests the interpreter table a chain uses to run its steps: the six built-ins in fixed order, how
 * Chain::from merges declared interpreters into it, and how lookup_interpreter resolves a step's
 * type. Chain::from starts from default_interpreters(), replaces a built-in of the same name in
 * its existing position and appends new names in declaration order; the other ChainHelper fields
 * pass through untouched. A lookup matches the type exactly and returns a reference into the
 * chain's own table, or else a Validation error naming the type and the step key.
 */
#include "korvel/interpreter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvel/chain.hpp"
#include "step_builder.hpp"

namespace korvel {
namespace {

// The argument list shared by the powershell and pwsh built-ins.
const std::vector<std::string> kPowershellArgs = {
    "-NoLogo", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-File"};

// Copies the table into a vector in iteration order, so order and contents are compared in one
// EXPECT_EQ.
std::vector<NamedInterpreter> table_of(const Chain& chain) {
    return {chain.interpreters.begin(), chain.interpreters.end()};
}

// A bash step with only its type replaced, so the type is all that differs between lookups.
Step step_of_type(std::string type) {
    Step step = testing::bash_step("echo hi");
    step.type = std::move(type);
    return step;
}

// python and python3 are separate entries that both run python3; batch runs through cmd with /c.
TEST(DefaultInterpreters, SixBuiltInsInOrder) {
    const std::vector<NamedInterpreter> expected = {
        {"bash", {"bash", {}, ".sh"}},
        {"batch", {"cmd", {"/c"}, ".bat"}},
        {"powershell", {"powershell", kPowershellArgs, ".ps1"}},
        {"pwsh", {"pwsh", kPowershellArgs, ".ps1"}},
        {"python", {"python3", {}, ".py"}},
        {"python3", {"python3", {}, ".py"}},
    };
    EXPECT_EQ(default_interpreters(), expected);
}

// The declared bash record replaces the whole built-in, arguments and extension included, and
// stays first. powershell keeps its place with only -File as arguments, while pwsh keeps the
// built-in list. node and the empty name are new, so they follow the six built-ins in the order
// declared; an empty name is accepted as a key.
TEST(ChainFrom, DeclaredInterpretersReplaceBuiltInsWholeInPlaceAndAddTheRest) {
    ChainHelper helper;
    helper.interpreters.insert_or_replace("node", {"node", {}, ".js"});
    helper.interpreters.insert_or_replace("python", {"python3.12", {}, ".py"});
    helper.interpreters.insert_or_replace("bash", {"zsh", {}, ".zsh"});
    helper.interpreters.insert_or_replace("", {"", {}, ""});
    helper.interpreters.insert_or_replace("powershell", {"powershell", {"-File"}, ".ps1"});

    const Chain chain = Chain::from(std::move(helper));

    const std::vector<NamedInterpreter> expected = {
        {"bash", {"zsh", {}, ".zsh"}},
        {"batch", {"cmd", {"/c"}, ".bat"}},
        {"powershell", {"powershell", {"-File"}, ".ps1"}},
        {"pwsh", {"pwsh", kPowershellArgs, ".ps1"}},
        {"python", {"python3.12", {}, ".py"}},
        {"python3", {"python3", {}, ".py"}},
        {"node", {"node", {}, ".js"}},
        {"", {"", {}, ""}},
    };
    EXPECT_EQ(table_of(chain), expected);
}

// Steps keep their declaration order, second before first, and a zero timeout is kept as given.
// With no interpreters declared, the table equals the built-ins.
TEST(ChainFrom, TakesOverTheOtherRecordsUnchanged) {
    ChainHelper helper;
    helper.name = "demo";
    helper.timeout = 0;
    helper.parameters.insert_or_replace("env", {DataType::String, {std::string("prod")}});
    helper.steps.insert_or_replace("second", step_of_type("bash"));
    helper.steps.insert_or_replace("first", step_of_type("python"));
    helper.results.insert_or_replace("v", {"steps.first.outputs.v"});

    const Chain chain = Chain::from(std::move(helper));

    EXPECT_EQ(chain.name, "demo");
    EXPECT_EQ(chain.timeout, 0u);
    ASSERT_TRUE(chain.parameters.contains("env"));
    std::vector<std::string> step_keys;
    for (const auto& [key, step] : chain.steps) {
        step_keys.push_back(key);
    }
    EXPECT_EQ(step_keys, (std::vector<std::string>{"second", "first"}));
    ASSERT_NE(chain.results.find("v"), nullptr);
    EXPECT_EQ(chain.results.find("v")->ref, "steps.first.outputs.v");
    EXPECT_EQ(table_of(chain), default_interpreters());
}

TEST(LookupInterpreter, FindsTheChainsOwnRecord) {
    ChainHelper helper;
    helper.interpreters.insert_or_replace("python", {"python3.12", {}, ".py"});
    const Chain chain = Chain::from(std::move(helper));

    const auto python = chain.lookup_interpreter(step_of_type("python"), "deploy");
    ASSERT_TRUE(python) << python.error().text();
    // Comparing addresses shows that the result refers to the record stored in the chain's table.
    EXPECT_EQ(&python->get(), chain.interpreters.find("python"));
    EXPECT_EQ(python->get().command, "python3.12");

    // Overriding python leaves the python3 built-in as it was.
    const auto python3 = chain.lookup_interpreter(step_of_type("python3"), "deploy");
    ASSERT_TRUE(python3) << python3.error().text();
    EXPECT_EQ(python3->get().command, "python3");
}

// Matching is exact and case-sensitive. A near name, another case, a trailing blank and an empty
// type all fail with a Validation error that quotes the type as given and the step key passed to
// the lookup.
TEST(LookupInterpreter, UnknownNamesMatchNothingLoosely) {
    const Chain chain = Chain::from(ChainHelper{});
    struct Case {
        std::string type;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"sh", "Chain validation failed: Unknown interpreter 'sh' in step 'build'"},
        {"Bash", "Chain validation failed: Unknown interpreter 'Bash' in step 'build'"},
        {"bash ", "Chain validation failed: Unknown interpreter 'bash ' in step 'build'"},
        {"", "Chain validation failed: Unknown interpreter '' in step 'build'"},
    };
    for (const auto& c : cases) {
        const auto found = chain.lookup_interpreter(step_of_type(c.type), "build");
        ASSERT_FALSE(found) << "type '" << c.type << "'";
        EXPECT_TRUE(found.error().is<KorvelError::Validation>());
        EXPECT_EQ(found.error().text(), c.text);
    }
}

}  // namespace
}  // namespace korvel
