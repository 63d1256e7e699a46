/*
 * Tests Step::validate, which checks a step in a fixed order: first that every placeholder names a
 * declared input, then that every declared input is used, then that every output pattern is
 * non-blank and compiles. Only the first failure is reported, and outcome_of renders it as text,
 * or as "ok" on success. step_of builds bash steps whose inputs are references, so only the
 * declared names matter to these checks.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_support.hpp"
#include "korvel/step.hpp"
#include "step_builder.hpp"

namespace korvel {
namespace {

using testing::inline_text;
using testing::outcome_of;
using testing::outputs;
using testing::ref;

/// A step whose inputs are declared under `input_names`, each as a reference.
Step step_of(std::string script, const std::vector<std::string>& input_names = {},
             OrderedMap<Output> declared = {}, std::optional<std::string> name = std::nullopt) {
    // Each name becomes a reference to "parameters.<name>"; validation here only looks at whether
    // the name is declared.
    std::vector<std::pair<std::string, Input>> inputs;
    for (const auto& input : input_names) {
        inputs.emplace_back(input, ref("parameters." + input));
    }
    Step step = testing::bash_step(std::move(script), std::move(declared), std::move(inputs));
    step.name = std::move(name);
    return step;
}

// A step and the outcome text its validation must produce.
struct Case {
    Step step;
    std::string expected;
};

void expect_outcomes(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        // The key "build" names the step in messages whenever the step has no name of its own.
        EXPECT_EQ(outcome_of(c.step.validate("build")), c.expected) << c.step.script;
    }
}

// The test runs once without a name and once with "Build it"; every message quotes the name when
// it is set, and the key otherwise.
TEST(StepValidation, NamesTheStepByItsNameOrElseByItsKey) {
    for (const std::optional<std::string>& name :
         {std::optional<std::string>(), std::optional<std::string>("Build it")}) {
        const std::string step = "'" + name.value_or("build") + "'";
        const std::string failed = "Validation: Chain validation failed: ";
        expect_outcomes({
            {step_of("echo {{ inputs.x }}", {}, {}, name),
             failed + "Step " + step + " script references input 'x' that is not declared"},
            {step_of("echo", {"x"}, {}, name),
             failed + "Step " + step +
                 " has input 'x' that is declared but never used in the script"},
            {step_of("echo", {}, outputs({{"o", " \t\n"}}), name),
             failed + "Output 'o' in step " + step + " has empty capture pattern"},
            {step_of("echo", {}, outputs({{"o", "("}}), name),
             failed + "Output 'o' in step " + step +
                 " has invalid regex pattern '(': regex parse error:\n"
                 "    (\n"
                 "    ^\n"
                 "error: unclosed group"},
        });
    }
}

// Names match exactly and with case, so 'X' does not use 'x'; the order of declaration is
// irrelevant. Among undeclared placeholders the first in the script is reported. Among unused
// inputs the first in declaration order is reported, which is why 'b' comes before 'c'.
TEST(StepValidation, PlaceholdersAndDeclaredInputsAgree) {
    const std::string prefix = "Validation: Chain validation failed: Step 'build' ";
    expect_outcomes({
        {step_of("echo hi"), "ok"},
        {step_of("echo {{inputs.x}} {{   inputs.x   }} {{ inputs.x\n}}", {"x"}), "ok"},
        {step_of("{{ inputs.a }}{{ inputs.b }}", {"b", "a"}), "ok"},
        {step_of("{{ inputs.名前 }}", {"名前"}), "ok"},
        {step_of("echo {{ inputs.x }}"),
         prefix + "script references input 'x' that is not declared"},
        {step_of("echo {{ inputs.X }}", {"x"}),
         prefix + "script references input 'X' that is not declared"},
        // Only the first undeclared placeholder counts.
        {step_of("echo {{ inputs.b }} {{ inputs.a }}", {"x"}),
         prefix + "script references input 'b' that is not declared"},
        // Text that is not a placeholder neither uses nor references an input.
        {step_of("echo {{ input.x }} {{ inputs.x-y }} {{ Inputs.x }} {{ inputs.x.y }}", {"x"}),
         prefix + "has input 'x' that is declared but never used in the script"},
        {step_of("echo {{ inputs.a }}", {"a", "b", "c"}),
         prefix + "has input 'b' that is declared but never used in the script"},
    });
}

// A value that does not fit its declared type, here text declared as Int, still validates; only
// whether the script uses the input counts.
TEST(StepValidation, InlineInputsAreCheckedLikeReferences) {
    Step step = step_of("echo");
    step.inputs.insert_or_replace("n", inline_text("not a number", DataType::Int));
    EXPECT_EQ(outcome_of(step.validate("build")),
              "Validation: Chain validation failed: Step 'build' has input 'n' that is declared "
              "but never used in the script");
    step.script = "echo {{ inputs.n }}";
    EXPECT_EQ(outcome_of(step.validate("build")), "ok");
}

// The blank check trims white space, Unicode spaces included, but the pattern is compiled
// untrimmed. Output 'c', being only a space, would fail as empty, yet 'b' is reported first.
TEST(StepValidation, OutputPatternsMustCompile) {
    const std::string prefix = "Validation: Chain validation failed: Output 'o' in step 'build' ";
    expect_outcomes({
        {step_of("echo", {}, outputs({{"o", R"(v=(\d+))"}})), "ok"},
        {step_of("echo", {}, outputs({{"o", "done"}})), "ok"},  // a missing group shows at run time
        // Blanks around a pattern are part of it: " *" repeats a space, "*" alone would not
        // compile.
        {step_of("echo", {}, outputs({{"o", " *"}})), "ok"},
        {step_of("echo", {}, outputs({{"o", ""}})), prefix + "has empty capture pattern"},
        {step_of("echo", {}, outputs({{"o", "\u00A0\u3000"}})),
         prefix + "has empty capture pattern"},
        // The first bad pattern in the order the outputs were declared.
        {step_of("echo", {}, outputs({{"a", "(a)"}, {"b", "("}, {"c", " "}})),
         "Validation: Chain validation failed: Output 'b' in step 'build' has invalid regex "
         "pattern '(': regex parse error:\n"
         "    (\n"
         "    ^\n"
         "error: unclosed group"},
    });
}

TEST(StepValidation, ChecksRunInOrder) {
    const std::string prefix = "Validation: Chain validation failed: Step 'build' ";
    expect_outcomes({
        // An undeclared placeholder comes before an unused input ...
        {step_of("echo {{ inputs.x }}", {"y"}, outputs({{"o", "("}})),
         prefix + "script references input 'x' that is not declared"},
        // ... and an unused input before a bad output pattern.
        {step_of("echo", {"y"}, outputs({{"o", "("}})),
         prefix + "has input 'y' that is declared but never used in the script"},
    });
}

}  // namespace
}  // namespace korvel
