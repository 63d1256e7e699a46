/*
 * Checks that each KorvelError variant gives the expected display text and the expected JSON
 * object, and that YamlError text drops an empty path and a first position. The JSON goes through
 * the same JsonWriter and write_json the result document uses, then is reread and dumped
 * compactly, so the writer's spacing does not matter but key order and escaping still do. Each
 * case pairs one error with both of its expected forms.
 */
#include "korvel/errors.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "json_writer.hpp"

namespace korvel {
namespace {

/// The JSON form as the document writes it, reread by a JSON library and written compactly.
std::string compact_json(const KorvelError& error) {
    // ordered_json keeps keys in the order they were written, so a change in the order write_json
    // emits "type" and "data" fails the comparison. dump() without an indent gives the one-line
    // form the cases spell out.
    std::ostringstream out;
    JsonWriter writer(out);
    write_json(writer, error);
    // The writer is flushed before out.str() is read, so that everything it wrote is in the string
    // that gets parsed.
    writer.flush();
    return nlohmann::ordered_json::parse(out.str()).dump();
}

// One row per variant: the error, its expected text() and its expected compact JSON.
struct ErrorCase {
    KorvelError error;
    std::string text;
    std::string json;
};

// Variants that carry a single string (Validation, Execution, Runner) put it straight into "data";
// the others give an object of named fields, and Timeout's seconds stay a JSON number. The first
// Io error has a system error code, so its text gets "(os error 2)" appended; the second has no
// such suffix.
TEST(KorvelError, TextAndJsonOfEveryVariant) {
    const std::vector<ErrorCase> cases = {
        {KorvelError::Io{"chain.yaml", std::error_code(ENOENT, std::system_category())},
         "Failed to read file 'chain.yaml': No such file or directory (os error 2)",
         R"json({"type":"Io","data":{"path":"chain.yaml","source":"No such file or directory (os error 2)"}})json"},
        {KorvelError::Io{"bad.yaml", invalid_utf8_error()},
         "Failed to read file 'bad.yaml': stream did not contain valid UTF-8",
         R"json({"type":"Io","data":{"path":"bad.yaml","source":"stream did not contain valid UTF-8"}})json"},
        {KorvelError::YamlParse{"c.yaml",
                                YamlError{"steps.build", "missing field `script`", Mark{3, 5}}},
         "Failed to parse YAML in 'c.yaml': steps.build: missing field `script` at line 3 column 5",
         R"json({"type":"YamlParse","data":{"context":"c.yaml","source":"steps.build: missing field `script` at line 3 column 5"}})json"},
        {KorvelError::JsonSerialize{"bad bytes"}, "Failed to serialize results: bad bytes",
         R"json({"type":"JsonSerialize","data":{"message":"bad bytes"}})json"},
        {KorvelError::Validation{"v"}, "Chain validation failed: v",
         R"json({"type":"Validation","data":"v"})json"},
        {KorvelError::Execution{"e"}, "Chain execution failed: e",
         R"json({"type":"Execution","data":"e"})json"},
        {KorvelError::StepExecution{"build", "Runner error: Script cannot be empty"},
         "Step 'build' failed: Runner error: Script cannot be empty",
         R"json({"type":"StepExecution","data":{"step":"build","reason":"Runner error: Script cannot be empty"}})json"},
        {KorvelError::TypeConversion{"int", "String(\"abc\")"},
         "Expected int value, got: String(\"abc\")",
         R"json({"type":"TypeConversion","data":{"expected":"int","got":"String(\"abc\")"}})json"},
        {KorvelError::UnresolvedReference{"steps.a.outputs.b", "step 'c'"},
         "Unresolved reference 'steps.a.outputs.b' in step 'c'",
         R"json({"type":"UnresolvedReference","data":{"reference":"steps.a.outputs.b","context":"step 'c'"}})json"},
        {KorvelError::Timeout{"Step execution timed out", 5},
         "Step execution timed out timeout after 5s",
         R"json({"type":"Timeout","data":{"context":"Step execution timed out","timeout_secs":5}})json"},
        {KorvelError::Runner{"Script cannot be empty"}, "Runner error: Script cannot be empty",
         R"json({"type":"Runner","data":"Script cannot be empty"})json"},
    };
    // EXPECT rather than ASSERT, so one run reports every mismatching row and both forms of each.
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.text(), c.text);
        EXPECT_EQ(compact_json(c.error), c.json);
    }
}

// The display text keeps the quotes, backslash, newline and tab as they are, while the JSON string
// escapes each of them as \", \\, \n and \t.
TEST(KorvelError, JsonEscapesWhatTheTextShowsPlainly) {
    const KorvelError error = KorvelError::Execution{"say \"hi\"\\\nthen\tgo"};
    EXPECT_EQ(error.text(), "Chain execution failed: say \"hi\"\\\nthen\tgo");
    EXPECT_EQ(compact_json(error), R"json({"type":"Execution","data":"say \"hi\"\\\nthen\tgo"})json");
}

TEST(YamlError, LeavesOutRootPathAndFirstPosition) {
    EXPECT_EQ((YamlError{"", "EOF while parsing a value", std::nullopt}).text(),
              "EOF while parsing a value");
    EXPECT_EQ(
        (YamlError{"", "invalid type: sequence, expected struct ChainHelper", Mark{1, 1}}).text(),
        "invalid type: sequence, expected struct ChainHelper");
    EXPECT_EQ(
        (YamlError{"", "invalid type: sequence, expected struct ChainHelper", Mark{2, 1}}).text(),
        "invalid type: sequence, expected struct ChainHelper at line 2 column 1");
}

}  // namespace
}  // namespace korvel
