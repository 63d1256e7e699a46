/*
 * Checks Chain::validate, which inspects a chain without running it and reports only the first
 * problem it meets, turned by outcome_of into 'ok' or 'type: message'. A step input may reference
 * a parameter or an output declared by an earlier step, matched character for character against
 * step keys, while a result may reference only a declared step output, from any step. step_of and
 * chain_of build the chains under test, and expect_outcomes runs a table of labelled cases through
 * validate.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine_support.hpp"
#include "korvel/chain.hpp"
#include "step_builder.hpp"

namespace korvel {
namespace {

using testing::inline_text;
using testing::outcome_of;
using testing::outputs;
using testing::ref;

/// A step that uses each of its inputs once in its script and declares `output_names`.
Step step_of(std::vector<std::pair<std::string, Input>> inputs,
             const std::vector<std::string>& output_names = {}) {
    // Every input appears in the script, so the script references only declared inputs.
    std::string script = "echo";
    for (const auto& [name, input] : inputs) {
        script += " {{ inputs." + name + " }}";
    }
    OrderedMap<Output> declared;
    for (const auto& output : output_names) {
        // Each output's pattern is '<name>=(\S+)', so output version captures the text after
        // 'version='.
        declared.insert_or_replace(output, Output{output + R"(=(\S+))"});
    }
    return testing::bash_step(std::move(script), std::move(declared), std::move(inputs));
}

/// A chain with the parameter env, and the steps and results given, in that order.
Chain chain_of(std::vector<std::pair<std::string, Step>> steps,
               std::vector<std::pair<std::string, std::string>> results = {}) {
    // The only parameter is env with String value prod; any other parameter name is unresolved.
    Chain chain;
    chain.parameters.insert_or_replace("env",
                                       Parameter{DataType::String, YamlValue{std::string("prod")}});
    for (auto& [key, step] : steps) {
        chain.steps.insert_or_replace(key, std::move(step));
    }
    for (auto& [name, reference] : results) {
        chain.results.insert_or_replace(name, ResultRef{reference});
    }
    return chain;
}

struct Case {
    std::string what;
    Chain chain;
    std::string expected;
};

// Each case's label is streamed on failure so the mismatching case is named.
void expect_outcomes(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(outcome_of(c.chain.validate()), c.expected) << c.what;
    }
}

// context is "step '<key>'" for step inputs or "chain result '<name>'" for results.
std::string unresolved(const std::string& reference, const std::string& context) {
    return "UnresolvedReference: Unresolved reference '" + reference + "' in " + context;
}

// Referencing a later step's declared output gets its own Validation error calling it a future
// output; an output nobody declares, a step's own output and an unknown step are all merely
// unresolved.
TEST(ChainValidation, StepInputsNameParametersOrOutputsOfEarlierSteps) {
    expect_outcomes({
        {"empty chain", Chain{}, "ok"},
        {"parameter and earlier output",
         chain_of({{"build", step_of({{"e", ref("parameters.env")}}, {"version"})},
                   {"deploy", step_of({{"v", ref("steps.build.outputs.version")},
                                       {"e", ref("parameters.env")}})}}),
         "ok"},
        {"undeclared parameter", chain_of({{"build", step_of({{"e", ref("parameters.region")}})}}),
         unresolved("parameters.region", "step 'build'")},
        {"later step's output",
         chain_of({{"build", step_of({{"v", ref("steps.deploy.outputs.url")}})},
                   {"deploy", step_of({}, {"url"})}}),
         "Validation: Chain validation failed: Input 'v' in step 'build' references "
         "'steps.deploy.outputs.url', which is a future step output"},
        {"output the later step does not declare",
         chain_of({{"build", step_of({{"v", ref("steps.deploy.outputs.other")}})},
                   {"deploy", step_of({}, {"url"})}}),
         unresolved("steps.deploy.outputs.other", "step 'build'")},
        {"own output",
         chain_of({{"build", step_of({{"v", ref("steps.build.outputs.version")}}, {"version"})}}),
         unresolved("steps.build.outputs.version", "step 'build'")},
        {"output the earlier step does not declare",
         chain_of({{"build", step_of({}, {"version"})},
                   {"deploy", step_of({{"v", ref("steps.build.outputs.url")}})}}),
         unresolved("steps.build.outputs.url", "step 'deploy'")},
        {"unknown step", chain_of({{"deploy", step_of({{"v", ref("steps.ghost.outputs.url")}})}}),
         unresolved("steps.ghost.outputs.url", "step 'deploy'")},
    });
}

// Each string is one small change away from a reference that resolves, and each must be reported
// unresolved under its exact text. The first uses the display name 'Build', showing that
// references go by step key only.
TEST(ChainValidation, ReferencesMatchCharacterForCharacter) {
    const std::vector<std::string> near_misses = {
        "steps.Build.outputs.version",  // the step's name, not its key
        "steps.build.outputs.version ",
        " steps.build.outputs.version",
        "steps. build.outputs.version",
        "Steps.build.outputs.version",
        "steps.build.output.version",
        "steps.build.outputs.Version",
        "build.outputs.version",
        "${steps.build.outputs.version}",
        "parameters.Env",
        "parameters. env",
        "parameters.",
        "env",
        "",
    };
    for (const auto& reference : near_misses) {
        Step build = step_of({}, {"version"});
        build.name = "Build";
        const Chain chain =
            chain_of({{"build", std::move(build)}, {"deploy", step_of({{"v", ref(reference)}})}});
        EXPECT_EQ(outcome_of(chain.validate()), unresolved(reference, "step 'deploy'"))
            << reference;
    }
}

// Inline values are neither read as references nor type checked here: reference-like text and an
// Int 'not a number' both pass, although running would fail on the latter.
TEST(ChainValidation, InlineInputsAreNotReferences) {
    const Chain chain =
        chain_of({{"build", step_of({{"a", inline_text("steps.deploy.outputs.url")},
                                     {"b", inline_text("parameters.missing")},
                                     {"c", inline_text("not a number", DataType::Int)}})},
                  {"deploy", step_of({}, {"url"})}});
    EXPECT_EQ(outcome_of(chain.validate()), "ok");
}

// Checks run step by step in order; within a step, input references come before the script's
// undeclared inputs and output patterns; all steps come before results.
TEST(ChainValidation, ReportsTheFirstProblemInDocumentOrder) {
    Step named = step_of({{"e", ref("parameters.env")}});
    // The script uses inputs.undeclared, which is not an input of the step, while e still
    // resolves.
    named.script = "echo {{ inputs.e }} {{ inputs.undeclared }}";
    // The error names the step by this display name, not by its key 'deploy'.
    named.name = "Deploy it";
    expect_outcomes({
        {"first step's input before later steps",
         chain_of({{"build", step_of({{"v", ref("parameters.region")}})},
                   {"deploy", step_of({{"v", ref("steps.ghost.outputs.x")}})}}),
         unresolved("parameters.region", "step 'build'")},
        {"input reference before the step's own problems",
         chain_of({{"build",
                    [] {
                        Step step = step_of({{"v", ref("parameters.region")}}, {"o"});
                        step.script = "echo {{ inputs.undeclared }}";
                        // '(' is an unbalanced pattern, another problem of the step that the input
                        // reference outranks.
                        step.outputs.insert_or_replace("o", Output{"("});
                        return step;
                    }()}}),
         unresolved("parameters.region", "step 'build'")},
        {"step's own problem before a later step's input, named by the step's name",
         chain_of({{"deploy", std::move(named)},
                   {"notify", step_of({{"v", ref("parameters.region")}})}}),
         "Validation: Chain validation failed: Step 'Deploy it' script references input "
         "'undeclared' that is not declared"},
        {"step's problem before a result's",
         chain_of({{"build", step_of({{"v", ref("parameters.region")}})}},
                  {{"r", "parameters.env"}}),
         unresolved("parameters.region", "step 'build'")},
    });
}

// Results may name any step's declared output regardless of order, but not a parameter; among
// several bad results the first in declared order, b rather than a, is reported.
TEST(ChainValidation, ResultsNameOutputsOfAnyStep) {
    expect_outcomes({
        {"outputs of first and last step",
         chain_of(
             {{"build", step_of({}, {"version"})}, {"deploy", step_of({}, {"url"})}},
             {{"url", "steps.deploy.outputs.url"}, {"version", "steps.build.outputs.version"}}),
         "ok"},
        {"parameter", chain_of({{"build", step_of({}, {"version"})}}, {{"env", "parameters.env"}}),
         unresolved("parameters.env", "chain result 'env'")},
        {"undeclared output",
         chain_of({{"build", step_of({}, {"version"})}}, {{"v", "steps.build.outputs.v"}}),
         unresolved("steps.build.outputs.v", "chain result 'v'")},
        {"no steps", chain_of({}, {{"v", "steps.build.outputs.version"}}),
         unresolved("steps.build.outputs.version", "chain result 'v'")},
        {"first bad result in declared order",
         chain_of({{"build", step_of({}, {"version"})}},
                  {{"ok", "steps.build.outputs.version"}, {"b", "x"}, {"a", "y"}}),
         unresolved("x", "chain result 'b'")},
    });
}

}  // namespace
}  // namespace korvel
