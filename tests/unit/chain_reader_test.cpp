/*
 * Tests read_chain_document by rendering every result as one text through the show overloads, so a
 * whole chain or an error compares in one EXPECT_EQ. The read helper prefixes errors with "error:
 * ". Cases cover defaults, key order, aliases, how free-form scalars are typed, values that cannot
 * be held, input forms, shape and syntax errors with paths and positions, and limits on depth and
 * alias expansion.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "korvel/chain_loader.hpp"

namespace korvel {
namespace {

// A readable rendering of what was read, so that whole documents compare as one text.

std::string show(const YamlValue& value);

// Checks u64 before i64 and falls back to double. to_chars without a precision gives the shortest
// text that reads back the same, so 1e3 shows as "1000", 5. as "5", and infinity and NaN as "inf"
// and "nan".
std::string show(const YamlNumber& number) {
    if (const auto* u = std::get_if<std::uint64_t>(&number)) {
        return "u64 " + std::to_string(*u);
    }
    if (const auto* i = std::get_if<std::int64_t>(&number)) {
        return "i64 " + std::to_string(*i);
    }
    // 64 characters is more than the shortest form of any double needs.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(number)).ptr;
    return "f64 " + std::string(buffer, end);
}

// Strings are wrapped in single quotes so that they differ from numbers and null: '5' versus u64
// 5. A tagged value shows as "!" + tag around its rendered value. Whatever is not one of the
// earlier kinds is taken to be a mapping by std::get.
std::string show(const YamlValue& value) {
    const auto& kind = value.kind;
    if (std::holds_alternative<YamlNull>(kind)) {
        return "null";
    }
    if (const auto* b = std::get_if<bool>(&kind)) {
        return *b ? "true" : "false";
    }
    if (const auto* n = std::get_if<YamlNumber>(&kind)) {
        return show(*n);
    }
    if (const auto* s = std::get_if<std::string>(&kind)) {
        return "'" + *s + "'";
    }
    if (const auto* t = std::get_if<YamlTagged>(&kind)) {
        return "!" + t->tag + "(" + show(*t->value) + ")";
    }
    std::string text;
    if (const auto* sequence = std::get_if<YamlSequence>(&kind)) {
        for (const auto& element : *sequence) {
            text += (text.empty() ? "" : ", ") + show(element);
        }
        return "[" + text + "]";
    }
    for (const auto& entry : std::get<YamlMapping>(kind)) {
        text += (text.empty() ? "" : ", ") + show(entry.key) + ": " + show(entry.value);
    }
    return "{" + text + "}";
}

// Indexes by the enum's numeric value, so it relies on DataType listing these five in this order
// from zero.
std::string show(DataType type) {
    constexpr const char* kNames[] = {"string", "int", "float", "bool", "datetime"};
    return kNames[static_cast<int>(type)];
}

// Each input shows either its reference or its inline type and value; an absent step name shows as
// "-".
std::string show(const Step& step) {
    std::string text = "name=" + step.name.value_or("-") +
                       " timeout=" + std::to_string(step.timeout) + " type=" + step.type +
                       " script=" + step.script + "\n";
    for (const auto& [key, input] : step.inputs) {
        if (const auto* ref = std::get_if<Input::Ref>(&input.form)) {
            text += "    input " + key + ": ref " + ref->ref + "\n";
        } else {
            const auto& inline_input = std::get<Input::Inline>(input.form);
            text += "    input " + key + ": " + show(inline_input.type) + " " +
                    show(inline_input.value) + "\n";
        }
    }
    for (const auto& [key, output] : step.outputs) {
        text += "    output " + key + ": " + show(output.type) + " " + output.pattern + "\n";
    }
    return text;
}

// Results show only their ref; a result's type is not rendered, so a `type: int` on a result
// leaves no trace in the expected texts.
std::string show(const ChainHelper& chain) {
    std::string text =
        "name=" + chain.name.value_or("-") + " timeout=" + std::to_string(chain.timeout) + "\n";
    for (const auto& [key, interpreter] : chain.interpreters) {
        text += "interpreter " + key + ": " + interpreter.command;
        for (const auto& arg : interpreter.args) {
            text += " " + arg;
        }
        text += " *" + interpreter.extension + "\n";
    }
    for (const auto& [key, parameter] : chain.parameters) {
        text +=
            "parameter " + key + ": " + show(parameter.type) + " " + show(parameter.value) + "\n";
    }
    for (const auto& [key, step] : chain.steps) {
        text += "step " + key + ": " + show(step);
    }
    for (const auto& [key, result] : chain.results) {
        text += "result " + key + ": " + result.ref + "\n";
    }
    return text;
}

/// What reading `yaml` gives: the rendered chain, or the error text.
std::string read(const std::string& yaml) {
    const auto chain = read_chain_document(yaml);
    // Error texts are compared with their "error: " prefix, so a case expecting a chain can never
    // pass on an error.
    return chain ? show(*chain) : "error: " + chain.error().text();
}

struct Case {
    std::string yaml;
    std::string expected;
};

// EXPECT rather than ASSERT, so every case runs and each failure prints its YAML.
void expect_all(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.yaml), c.expected) << "YAML:\n" << c.yaml;
    }
}

TEST(ChainReader, ReadsRecordsAndAppliesDefaults) {
    // Defaults: chain timeout 300, step timeout 60, and type string for parameters, inputs and
    // outputs. Sections present but null read like absent ones.
    const std::string kEmpty = "name=- timeout=300\n";
    // The name ~ is dropped as null, but a quoted 'null' or a !!str ~ stays as text. Timeouts take
    // 0x, 0o and 0b forms: 0x3c is 60, +0o17 is 15. The misspelt key `timout` is ignored, so step
    // c keeps 60. Interpreter args keep ~ as text, and an empty `args:` gives none.
    expect_all({
        {"---\n", kEmpty},
        {"# only a comment\n---\n", kEmpty},
        {"name:\nsteps:\ninterpreters:\nparameters:\nresults:\n", kEmpty},
        {R"(name: nightly
timeout: 600
parameters:
  release:
    type: string
    value: "1.4"
interpreters:
  node:
    command: node
    extension: .js
steps:
  prepare:
    type: bash
    inputs:
      rel:
        ref: parameters.release
    script: echo ver={{ inputs.rel }}
    outputs:
      ver:
        pattern: ver=(\S+)
  report:
    type: node
    timeout: 30
    inputs:
      v:
        ref: steps.prepare.outputs.ver
      count:
        value: 3
        type: int
    script: console.log('{{ inputs.v }}', {{ inputs.count }})
results:
  version:
    ref: steps.prepare.outputs.ver
    type: int
)",
         "name=nightly timeout=600\n"
         "interpreter node: node *.js\n"
         "parameter release: string '1.4'\n"
         "step prepare: name=- timeout=60 type=bash script=echo ver={{ inputs.rel }}\n"
         "    input rel: ref parameters.release\n"
         "    output ver: string ver=(\\S+)\n"
         "step report: name=- timeout=30 type=node script=console.log('{{ inputs.v }}', "
         "{{ inputs.count }})\n"
         "    input v: ref steps.prepare.outputs.ver\n"
         "    input count: int u64 3\n"
         "result version: steps.prepare.outputs.ver\n"},
        // Text fields take any scalar by its characters; optional text drops plain null words.
        {"name: ~\nsteps:\n  s:\n    name: 'null'\n    type: true\n    script: 42\n",
         "name=- timeout=300\nstep s: name=null timeout=60 type=true script=42\n"},
        {"steps:\n  s: {type: ~, script: , name: !!str ~}\n",
         "name=- timeout=300\nstep s: name=~ timeout=60 type=~ script=\n"},
        {"timeout: 0x3c\nsteps:\n  a: {type: t, script: s, timeout: +0o17}\n"
         "  b: {type: t, script: s, timeout: 0b101}\n  c: {type: t, script: s, timout: 5}\n",
         "name=- timeout=60\n"
         "step a: name=- timeout=15 type=t script=s\n"
         "step b: name=- timeout=5 type=t script=s\n"
         "step c: name=- timeout=60 type=t script=s\n"},
        {"interpreters:\n  py:\n    command: python3\n    args: [-u, 1, ~]\n    extension: .py\n"
         "  sh: {command: sh, args: , extension: ''}\n",
         "name=- timeout=300\ninterpreter py: python3 -u 1 ~ *.py\ninterpreter sh: sh *\n"},
        {"steps:\n  s:\n    type: t\n    script: s\n    outputs:\n"
         "      z: {pattern: 'z=(\\d+)', type: int}\n      a: {pattern: a, type: datetime}\n",
         "name=- timeout=300\nstep s: name=- timeout=60 type=t script=s\n"
         "    output z: int z=(\\d+)\n    output a: datetime a\n"},
    });
}

// The second b replaces the first but stays at the first position, before a. Keys 1 and ~ become
// the texts "1" and "~". A parameter value stays u64 3 even though its type is string: no
// conversion at read time.
TEST(ChainReader, KeepsFileOrderAndReplacesRepeatedKeysInPlace) {
    expect_all({
        {"steps:\n  b: {type: t, script: first}\n  a: {type: t, script: s}\n"
         "  b: {type: u, script: second}\n",
         "name=- timeout=300\nstep b: name=- timeout=60 type=u script=second\n"
         "step a: name=- timeout=60 type=t script=s\n"},
        {"steps:\n  1: {type: t, script: s}\n  ~: {type: t, script: s}\n",
         "name=- timeout=300\nstep 1: name=- timeout=60 type=t script=s\n"
         "step ~: name=- timeout=60 type=t script=s\n"},
        {"parameters:\n  z: {value: 1}\n  a: {value: 2}\n  z: {value: 3}\n"
         "results:\n  y: {ref: r1}\n  x: {ref: r2}\n",
         "name=- timeout=300\nparameter z: string u64 3\nparameter a: string u64 2\n"
         "result y: r1\nresult x: r2\n"},
    });
}

// "<<" is an ordinary key, so it becomes a step named "<<". Inside step `other` it is an unknown
// field, ignored, so `type` is missing; the position is the start of the flow mapping.
TEST(ChainReader, ExpandsAliasesAndGivesMergeKeysNoMeaning) {
    expect_all({
        {"steps:\n  base: &base {type: bash, script: echo}\n  copy: *base\n",
         "name=- timeout=300\nstep base: name=- timeout=60 type=bash script=echo\n"
         "step copy: name=- timeout=60 type=bash script=echo\n"},
        {"parameters:\n  p: {value: [&x {a: 1}, *x]}\n",
         "name=- timeout=300\nparameter p: string [{'a': u64 1}, {'a': u64 1}]\n"},
        {"steps:\n  base: &base {type: bash, script: echo}\n  <<: *base\n",
         "name=- timeout=300\nstep base: name=- timeout=60 type=bash script=echo\n"
         "step <<: name=- timeout=60 type=bash script=echo\n"},
        {"steps:\n  base: &base {type: bash, script: echo}\n  other: {<<: *base, script: x}\n",
         "error: steps.other: missing field `type` at line 3 column 10"},
    });
}

// Null words are empty, ~, null, Null and NULL; booleans are only the all-lower, capitalised and
// all-upper forms of true and false, so yes stays text. Integers take a sign and lowercase 0x, 0o,
// 0b prefixes, but leading zeros or underscores make text, while 01.5 is still a float.
// Non-negative integers become u64 and negatives i64, with -0 as i64 0. 1e-400 underflows to 0,
// whereas 1e400 stays text.
TEST(ChainReader, TypesScalarsOfFreeFormValues) {
    // Core tags convert their text (!!int '7' gives u64 7), "! 5" forces text, and any other tag
    // wraps the typed value. Quoted and block scalars stay text, and the block keeps its final
    // line feed.
    const std::vector<Case> scalars = {
        {"", "null"},
        {"~", "null"},
        {"null", "null"},
        {"Null", "null"},
        {"NULL", "null"},
        {"nULL", "'nULL'"},
        {"true", "true"},
        {"True", "true"},
        {"FALSE", "false"},
        {"yes", "'yes'"},
        {"tRUE", "'tRUE'"},
        {"0", "u64 0"},
        {"+5", "u64 5"},
        {"-5", "i64 -5"},
        {"-0", "i64 0"},
        {"0x1F", "u64 31"},
        {"0o17", "u64 15"},
        {"0b101", "u64 5"},
        {"-0x10", "i64 -16"},
        {"+0x10", "u64 16"},
        {"0X1F", "'0X1F'"},
        {"0x", "'0x'"},
        {"007", "'007'"},
        {"00", "'00'"},
        {"-01", "'-01'"},
        {"1_000", "'1_000'"},
        {"18446744073709551615", "u64 18446744073709551615"},
        {"-9223372036854775808", "i64 -9223372036854775808"},
        {"1.5", "f64 1.5"},
        {"1e3", "f64 1000"},
        {".5", "f64 0.5"},
        {"5.", "f64 5"},
        {"-2.5E-3", "f64 -0.0025"},
        {"01.5", "f64 1.5"},
        {"+1.5", "f64 1.5"},
        {"1e-400", "f64 0"},
        {".inf", "f64 inf"},
        {"+.Inf", "f64 inf"},
        {"-.INF", "f64 -inf"},
        {".NaN", "f64 nan"},
        {"-.nan", "'-.nan'"},
        {"++1", "'++1'"},
        {"+-1.5", "'+-1.5'"},
        {"1e400", "'1e400'"},
        {"inf", "'inf'"},
        {"nan", "'nan'"},
        {"infinity", "'infinity'"},
        {"1e", "'1e'"},
        {"'5'", "'5'"},
        {"\"true\"", "'true'"},
        {"|\n      5", "'5\n'"},
        {"!!str 5", "'5'"},
        {"!!int 0x10", "u64 16"},
        {"!!int '7'", "u64 7"},
        {"!!float 5", "f64 5"},
        {"!!bool TRUE", "true"},
        {"!!null ~", "null"},
        {"! 5", "'5'"},
        {"!label 5", "!label(u64 5)"},
        {"!label '5'", "!label('5')"},
        {"!label [a, !inner ~]", "!label(['a', !inner(null)])"},
        {"!!binary eA==", "!!binary('eA==')"},
        {"{1: a, -1: b, 1.0: c, ~: d, [x]: e}",
         "{u64 1: 'a', i64 -1: 'b', f64 1: 'c', null: 'd', ['x']: 'e'}"},
    };
    for (const auto& c : scalars) {
        const std::string yaml = "parameters:\n  p:\n    value: " + c.yaml + "\n";
        EXPECT_EQ(read(yaml), "name=- timeout=300\nparameter p: string " + c.expected + "\n")
            << c.yaml;
    }
}

// Integers beyond u64 or i64 are reported in u128 or i128 terms; the hex case is shown in decimal.
TEST(ChainReader, ReportsValuesThatCannotBeHeld) {
    const std::string kAt = " at line 3 column 12";
    // Duplicate keys are compared after typing: 0x10 equals 16, 0 equals -0, 1e3 equals 1000.0,
    // and .nan equals .NaN. The key is shown in a normalised form. Keys that are not scalars get a
    // message without the key.
    const std::vector<Case> scalars = {
        {"18446744073709551616",
         "invalid type: integer `18446744073709551616` as u128, expected any YAML value"},
        {"-9223372036854775809",
         "invalid type: integer `-9223372036854775809` as i128, expected any YAML value"},
        {"0xFFFFFFFFFFFFFFFFFF",
         "invalid type: integer `4722366482869645213695` as u128, expected any YAML value"},
        {"!!int abc", "invalid value: string \"abc\", expected an integer"},
        {"!!int 007", "invalid value: string \"007\", expected an integer"},
        {"!!float x", "invalid value: string \"x\", expected a float"},
        {"!!bool yes", "invalid value: string \"yes\", expected a boolean"},
        {"!!null ''", "invalid value: string \"\", expected null"},
        {"{~: 1, null: 2}", "duplicate entry with null key"},
        {"{true: 1, True: 2}", "duplicate entry with key `true`"},
        {"{0x10: 1, 16: 2}", "duplicate entry with key 16"},
        {"{-1: 1, -0x1: 2}", "duplicate entry with key -1"},
        {"{0: 1, -0: 2}", "duplicate entry with key 0"},
        {"{1e3: 1, 1000.0: 2}", "duplicate entry with key 1000.0"},
        {"{1e20: 1, 1e20: 2}", "duplicate entry with key 1e20"},
        {"{.nan: 1, .NaN: 2}", "duplicate entry with key .nan"},
        {"{\"a\\\"\\\\\\tb\": 1, \"a\\\"\\\\\\tb\": 2}",
         "duplicate entry with key \"a\\\"\\\\\\tb\""},
        {"{a: 1, 'a': 2}", "duplicate entry with key \"a\""},
        {"{[a]: 1, [a]: 2}", "duplicate entry in YAML map"},
    };
    for (const auto& c : scalars) {
        const std::string yaml = "parameters:\n  p:\n    value: " + c.yaml + "\n";
        EXPECT_EQ(read(yaml), "error: parameters.p.value: " + c.expected + kAt) << c.yaml;
    }
    // Keys that are equal only as different kinds of value are different keys.
    EXPECT_EQ(read("parameters:\n  p:\n    value: {1: a, '1': b, 1.0: c}\n"),
              "name=- timeout=300\nparameter p: string {u64 1: 'a', '1': 'b', f64 1: 'c'}\n");
    // The error path follows nesting down to the value: a, then element [1], then b.
    EXPECT_EQ(read("parameters:\n  p:\n    value: {a: [1, {b: 99999999999999999999}]}\n"),
              "error: parameters.p.value.a[1].b: invalid type: integer `99999999999999999999` "
              "as u128, expected any YAML value at line 3 column 24");
}

// A string ref wins over value and type. A ref that is not a string (5, ~, true) lets the input be
// read inline from value, and '5' or !!str 5 count as string refs.
TEST(ChainReader, ChoosesTheFormOfEachInput) {
    const std::string kStep = "steps:\n  s:\n    type: t\n    script: x\n    inputs:\n";
    const std::string kRead = "name=- timeout=300\nstep s: name=- timeout=60 type=t script=x\n";
    const std::string kNoMatch =
        "error: steps.s.inputs: data did not match any variant of untagged enum Input at line 6 "
        "column 7";
    // Tags anywhere in an input are refused. An unknown field such as junk is still read as a
    // value, so an integer that does not fit fails there.
    const std::vector<Case> inputs = {
        {"i: {ref: parameters.p, value: 7, type: int}", kRead + "    input i: ref parameters.p\n"},
        {"i: {ref: 5, value: 7}", kRead + "    input i: string u64 7\n"},
        {"i: {ref: ~, value: 7}", kRead + "    input i: string u64 7\n"},
        {"i: {ref: true, value: [a]}", kRead + "    input i: string ['a']\n"},
        {"i: {ref: '5'}", kRead + "    input i: ref 5\n"},
        {"i: {ref: !!str 5}", kRead + "    input i: ref 5\n"},
        {"i: {value: {a: 1}, type: float}", kRead + "    input i: float {'a': u64 1}\n"},
        {"i: {value: }", kRead + "    input i: string null\n"},
        {"i: 5", kNoMatch},
        {"i: {}", kNoMatch},
        {"i:", kNoMatch},
        {"i: {type: int}", kNoMatch},
        {"i: {value: 1, type: integer}", kNoMatch},
        {"i: {ref: a, ref: b}", kNoMatch},
        {"i: {value: {a: 1, a: 2}}", kNoMatch},
        {"i: {ref: [a], value: 1, value: 2}", kNoMatch},
        {"i: !tag {ref: a}",
         "error: steps.s.inputs.i: untagged and internally tagged enums do not support enum "
         "input at line 6 column 10"},
        {"i: {value: [1, !tag 5]}",
         "error: steps.s.inputs.i.value[1]: untagged and internally tagged enums do not "
         "support enum input at line 6 column 22"},
        {"i: {value: !!binary eA==}",
         "error: steps.s.inputs.i.value: untagged and internally tagged enums do not support "
         "enum input at line 6 column 18"},
        {"i: {ref: a, junk: 99999999999999999999}",
         "error: steps.s.inputs.i.junk: invalid type: integer `99999999999999999999` as u128, "
         "expected any value at line 6 column 25"},
        {"i: {value: !!int x}",
         "error: steps.s.inputs.i.value: invalid value: string \"x\", expected an integer at "
         "line 6 column 18"},
    };
    for (const auto& c : inputs) {
        EXPECT_EQ(read(kStep + "      " + c.yaml + "\n"), c.expected) << c.yaml;
    }
    // Inputs are checked in file order: the first that fails is reported.
    EXPECT_EQ(read(kStep + "      a: {ref: x}\n      b: 5\n      c: !tag {ref: y}\n"), kNoMatch);
}

TEST(ChainReader, ReportsShapeErrorsWithPathAndPosition) {
    const std::string kStep = "steps:\n  build:\n";
    expect_all({
        {"[a]\n", "error: invalid type: sequence, expected struct ChainHelper"},
        {"# comment\n- a\n",
         "error: invalid type: sequence, expected struct ChainHelper at line 2 column 1"},
        {"hello\n", "error: invalid type: string \"hello\", expected struct ChainHelper"},
        {"~\n", "error: invalid type: unit value, expected struct ChainHelper"},
        {"'a\\b\"c'\n", "error: invalid type: string \"a\\\\b\\\"c\", expected struct ChainHelper"},
        {kStep + "    type: bash\n",
         "error: steps.build: missing field `script` at line 3 column 5"},
        {kStep + "    name: x\n", "error: steps.build: missing field `type` at line 3 column 5"},
        {kStep, "error: steps.build: missing field `type` at line 2 column 9"},
        {kStep + "    ~\n",
         "error: steps.build: invalid type: unit value, expected struct Step at "
         "line 3 column 5"},
        {kStep + "    - type\n",
         "error: steps.build: invalid type: sequence, expected struct Step "
         "at line 3 column 5"},
        {kStep + "    type: a\n    script: b\n    type: c\n",
         "error: steps.build: duplicate field `type` at line 3 column 5"},
        {kStep + "    timeout: abc\n    timeout: 5\n",
         "error: steps.build.timeout: invalid type: string \"abc\", expected u64 at line 3 "
         "column 14"},
        {kStep + "    junk: 1\n    junk: 2\n",
         "error: steps.build: missing field `type` at line 3 column 5"},
        {kStep + "    [a]: 1\n",
         "error: steps.build: invalid type: sequence, expected field identifier at line 3 "
         "column 5"},
        {"timeout: \"60\"\n",
         "error: timeout: invalid type: string \"60\", expected u64 at line 1 "
         "column 10"},
        {"timeout: -5\n",
         "error: timeout: invalid type: integer `-5`, expected u64 at line 1 "
         "column 10"},
        {"timeout: 1.5\n",
         "error: timeout: invalid type: floating point `1.5`, expected u64 at "
         "line 1 column 10"},
        {"timeout: 1e300\n",
         "error: timeout: invalid type: floating point `1e300`, expected u64 "
         "at line 1 column 10"},
        {"timeout: true\n",
         "error: timeout: invalid type: boolean `true`, expected u64 at line "
         "1 column 10"},
        {"timeout: null\n",
         "error: timeout: invalid type: unit value, expected u64 at line 1 "
         "column 10"},
        {"timeout: 18446744073709551616\n",
         "error: timeout: invalid type: integer `18446744073709551616` as u128, expected u64 at "
         "line 1 column 10"},
        {"timeout: {a: 1}\n",
         "error: timeout: invalid type: map, expected u64 at line 1 "
         "column 10"},
        {"timeout: !!int x\n",
         "error: timeout: invalid value: string \"x\", expected an integer "
         "at line 1 column 10"},
        {"name: [a]\n",
         "error: name: invalid type: sequence, expected a string at line 1 "
         "column 7"},
        {"steps: [a]\n", "error: steps: invalid type: sequence, expected a map at line 1 column 8"},
        {"steps: ~\n", "error: steps: invalid type: unit value, expected a map at line 1 column 8"},
        {"steps: {[a]: 1}\n",
         "error: steps: invalid type: sequence, expected a string at line 1 "
         "column 9"},
        {kStep + "    type: t\n    script: {a: 1}\n",
         "error: steps.build.script: invalid type: map, expected a string at line 4 column 13"},
        {kStep + "    type: t\n    script: s\n    inputs: [a]\n",
         "error: steps.build.inputs: invalid type: sequence, expected a map at line 5 column 13"},
        {kStep + "    type: t\n    script: s\n    outputs:\n      v:\n        type: integer\n"
                 "        pattern: p\n",
         "error: steps.build.outputs.v.type: unknown variant `integer`, expected one of "
         "`string`, `int`, `float`, `bool`, `datetime` at line 7 column 15"},
        {kStep + "    type: t\n    script: s\n    outputs:\n      v: {type: int}\n",
         "error: steps.build.outputs.v: missing field `pattern` at line 6 column 10"},
        {"parameters:\n  p: {type: 5, value: 1}\n",
         "error: parameters.p.type: unknown variant `5`, expected one of `string`, `int`, "
         "`float`, `bool`, `datetime` at line 2 column 13"},
        {"parameters:\n  p: {type: [int], value: 1}\n",
         "error: parameters.p.type: invalid type: sequence, expected a YAML tag starting with "
         "'!' at line 2 column 13"},
        {"parameters:\n  p: {type: {a: b}, value: 1}\n",
         "error: parameters.p.type: invalid type: map, expected a YAML tag starting with '!' at "
         "line 2 column 13"},
        {"parameters:\n  p: {type: int}\n",
         "error: parameters.p: missing field `value` at line 2 column 6"},
        {"parameters:\n  p: 5\n",
         "error: parameters.p: invalid type: integer `5`, expected "
         "struct Parameter at line 2 column 6"},
        {"interpreters:\n  node: {args: [a]}\n",
         "error: interpreters.node: missing field `command` at line 2 column 9"},
        {"interpreters:\n  node: {command: node}\n",
         "error: interpreters.node: missing field `extension` at line 2 column 9"},
        {"interpreters:\n  node: {command: n, extension: .js, args: [a, [b]]}\n",
         "error: interpreters.node.args[1]: invalid type: sequence, expected a string at line 2 "
         "column 48"},
        {"interpreters:\n  node: {command: n, extension: .js, args: a}\n",
         "error: interpreters.node.args: invalid type: string \"a\", expected a sequence at line "
         "2 column 44"},
        {"interpreters:\n  node: []\n",
         "error: interpreters.node: invalid type: sequence, "
         "expected struct Interpreter at line 2 column 9"},
        {"results:\n  r:\n", "error: results.r: missing field `ref` at line 2 column 5"},
        {"results:\n  r: {type: x}\n", "error: results.r: missing field `ref` at line 2 column 6"},
        {"results:\n  r: 1.5\n",
         "error: results.r: invalid type: floating point `1.5`, expected "
         "struct ResultRef at line 2 column 6"},
    });
}

// 127 nested sequences are allowed and 128 exceed the recursion limit; an alias adds its anchor's
// depth, and an alias inside its own anchor is refused the same way. Anchors must come before
// their aliases. More than one document is refused even when the second is empty.
TEST(ChainReader, ReportsErrorsAboutTheWholeDocument) {
    const std::string deep_enough = std::string(127, '[') + std::string(127, ']');
    const std::string too_deep = std::string(128, '[') + std::string(128, ']');
    expect_all({
        {"", "error: EOF while parsing a value"},
        {"# nothing here\n\n", "error: EOF while parsing a value"},
        {"name: a\n---\nname: b\n",
         "error: deserializing from YAML containing more than one document is not supported"},
        {"name: a\n---\n",
         "error: deserializing from YAML containing more than one document is "
         "not supported"},
        {"x: " + deep_enough + "\n", "name=- timeout=300\n"},
        {"x: " + too_deep + "\n", "error: recursion limit exceeded at line 1 column 131"},
        {"a: &a " + deep_enough + "\nb: [*a]\n",
         "error: recursion limit exceeded at line 2 column 5"},
        {"x: &a [1, *a]\n", "error: recursion limit exceeded at line 1 column 11"},
        {"steps:\n  a: *nowhere\n", "error: unknown anchor at line 2 column 6"},
        {"steps:\n  a: *later\n  b: &later {type: t, script: s}\n",
         "error: unknown anchor at line 2 column 6"},
    });
}

// libyaml's problem and context are joined as "problem at position, while context at position".
// Byte-level errors give a position instead of a line and column.
TEST(ChainReader, ComposesSyntaxErrorsFromLibyaml) {
    expect_all({
        {"a: b: c\n", "error: mapping values are not allowed in this context at line 1 column 5"},
        {"key: \"abc",
         "error: found unexpected end of stream at line 1 column 10, while "
         "scanning a quoted scalar at line 1 column 6"},
        {"a: [b\n",
         "error: did not find expected ',' or ']' at line 2 column 1, while parsing a "
         "flow sequence at line 1 column 4"},
        // The context's position is left out at line 1 column 1 and where it is the problem's.
        {"- a\n- b: c\n d\n",
         "error: did not find expected '-' indicator at line 3 column 2, "
         "while parsing a block collection"},
        {"{\n",
         "error: did not find expected node content at line 2 column 1, while parsing a "
         "flow node"},
        {"@\n",
         "error: found character that cannot start any token, while scanning for the "
         "next token"},
        {"!e!x y\n", "error: found undefined tag handle, while parsing a node"},
        {"a: 1\x01\n", "error: control characters are not allowed at position 4"},
        {"a: \"\xff\"\n", "error: invalid leading UTF-8 octet at position 4"},
        // A syntax error comes before any shape error, wherever it is.
        {"timeout: x\nsteps: [\n",
         "error: did not find expected node content at line 3 column "
         "1, while parsing a flow node"},
    });
}

TEST(ChainReader, RefusesAliasesThatExpandTooFar) {
    std::string laughs = "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (char level = 'b'; level <= 'i'; ++level) {
        const char previous = static_cast<char>(level - 1);
        laughs += std::string(1, level) + ": &" + level + " [";
        for (int i = 0; i < 10; ++i) {
            laughs += std::string(i == 0 ? "" : ", ") + "*" + previous;
        }
        laughs += "]\n";
    }
    EXPECT_EQ(read(laughs),
              "error: document too large: aliases expand to more than 2000000 nodes at line 7 "
              "column 8");

    // Few nodes, but each alias stands for a megabyte of text.
    std::string big_text = "a: &a " + std::string(1 << 20, 'x') + "\nb:\n";
    for (int i = 0; i < 200; ++i) {
        big_text += "- *a\n";
    }
    EXPECT_EQ(read(big_text),
              "error: document too large: aliases expand to more than 134217728 bytes of text at "
              "line 129 column 3");
}

}  // namespace
}  // namespace korvel
