/*
 * Checks the JSON document that write_document produces for a ChainResult. Three fixed cases
 * compare exact text and show the layout: two-space indent, keys in insertion order, and step
 * names written as null when unset. Empty maps, empty lists and an unset chain name are left out,
 * and status is "nok" in the cases that carry errors. A table of cases then requires the streamed
 * bytes to equal a document built as a tree by a JSON library, or both to fail with the same
 * error. The table covers escaping, large texts, extreme numbers, every error kind and invalid
 * UTF-8.
 */
#include "korvel/result_document.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include <limits>
#include <string>
#include <vector>

#include "korvel/utf8.hpp"
#include "tree_document.hpp"

namespace korvel {
namespace {

// Builds the map in the listed order; the expected documents show that order as the key order.
OrderedMap<std::string> texts(std::initializer_list<std::pair<std::string, std::string>> entries) {
    OrderedMap<std::string> map;
    for (const auto& [key, value] : entries) {
        map.insert_or_replace(key, value);
    }
    return map;
}

// Records a failure and returns "" when the document could not be produced, so the comparison that
// follows fails too instead of reading an empty expected.
std::string document_of(const ChainResult& result) {
    const auto document = testing::streamed_document(result);
    EXPECT_TRUE(document) << document.error();
    return document.value_or("");
}

// The build step has no error and no stderr, so both keys are absent; deploy has no name, written
// as null, and no outputs, which are left out.
TEST(ResultDocument, FailedDeployOfTwoSteps) {
    const std::string no_match = "Output 'url' pattern 'url=(\\S+)' did not match stdout";
    StepResult build;
    build.name = "Build";
    build.duration_ms = 812;
    build.inputs = texts({{"target", "prod"}});
    build.outputs = texts({{"version", "1.2.3"}});
    build.stdout_text = "Building prod";
    StepResult deploy;
    deploy.duration_ms = 705;
    deploy.inputs = texts({{"version", "1.2.3"}});
    deploy.stdout_text = "Deploying 1.2.3";
    deploy.error = KorvelError::Execution{no_match};

    ChainResult result;
    result.name = "demo";
    result.duration_ms = 1532;
    result.parameters = texts({{"env", "prod"}});
    result.steps.insert_or_replace("build", build);
    result.steps.insert_or_replace("deploy", deploy);
    result.results = texts({{"version", "1.2.3"}});
    // The reason holds the nested error's full text, which begins with "Chain execution failed: ",
    // as the expected document shows.
    result.errors.push_back(
        KorvelError::StepExecution{"deploy", KorvelError(KorvelError::Execution{no_match}).text()});
    result.errors.push_back(
        KorvelError::UnresolvedReference{"steps.deploy.outputs.url", "Unresolved Reference 'url'"});

    EXPECT_EQ(document_of(result), R"json({
  "name": "demo",
  "duration_ms": 1532,
  "parameters": {
    "env": "prod"
  },
  "steps": {
    "build": {
      "name": "Build",
      "duration_ms": 812,
      "exit_code": 0,
      "inputs": {
        "target": "prod"
      },
      "outputs": {
        "version": "1.2.3"
      },
      "stdout": "Building prod"
    },
    "deploy": {
      "name": null,
      "duration_ms": 705,
      "exit_code": 0,
      "inputs": {
        "version": "1.2.3"
      },
      "stdout": "Deploying 1.2.3",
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
})json");
}

// A default ChainResult writes only duration_ms and status: every empty or unset field is omitted.
TEST(ResultDocument, ChainThatRanNothing) {
    EXPECT_EQ(document_of(ChainResult{}), R"json({
  "duration_ms": 0,
  "status": "ok"
})json");
}

// The maximum uint64 duration must come out as the exact integer 18446744073709551615, not a
// rounded float. A stdout that is set but empty is written as "", unlike an unset stream.
TEST(ResultDocument, StepWithoutNameKilledByItsTimeLimit) {
    StepResult step;
    step.duration_ms = std::numeric_limits<std::uint64_t>::max();
    step.exit_code = -1;
    step.stdout_text = "";
    step.stderr_text = "killed";
    step.error = KorvelError::Timeout{"Step execution timed out", 5};
    ChainResult result;
    result.duration_ms = 5003;
    result.steps.insert_or_replace("slow", step);
    // The timeout's text, "Step execution timed out timeout after 5s", becomes the reason of the
    // chain-level error.
    result.errors.push_back(KorvelError::StepExecution{"slow", step.error->text()});

    EXPECT_EQ(document_of(result), R"json({
  "duration_ms": 5003,
  "steps": {
    "slow": {
      "name": null,
      "duration_ms": 18446744073709551615,
      "exit_code": -1,
      "stdout": "",
      "stderr": "killed",
      "error": {
        "type": "Timeout",
        "data": {
          "context": "Step execution timed out",
          "timeout_secs": 5
        }
      }
    }
  },
  "errors": [
    {
      "type": "StepExecution",
      "data": {
        "step": "slow",
        "reason": "Step execution timed out timeout after 5s"
      }
    }
  ],
  "status": "nok"
})json");
}

TEST(ResultDocument, EscapesOnlyWhatJsonRequires) {
    StepResult step;
    step.name = "caf\u00e9 \"quoted\"";
    step.outputs = texts({{"path\\key", "a/b"}});
    step.stdout_text = "tab\tesc\x1b[0m \u00e9/\x7f\b\f\r\n\x01 \U0001F600";
    ChainResult result;
    result.name = "";
    result.steps.insert_or_replace("s", step);

    EXPECT_EQ(
        document_of(result),
        "{\n"
        "  \"name\": \"\",\n"
        "  \"duration_ms\": 0,\n"
        "  \"steps\": {\n"
        "    \"s\": {\n"
        "      \"name\": \"caf\u00e9 \\\"quoted\\\"\",\n"
        "      \"duration_ms\": 0,\n"
        "      \"exit_code\": 0,\n"
        "      \"outputs\": {\n"
        "        \"path\\\\key\": \"a/b\"\n"
        "      },\n"
        "      \"stdout\": \"tab\\tesc\\u001b[0m \u00e9/\x7f\\b\\f\\r\\n\\u0001 \U0001F600\"\n"
        "    }\n"
        "  },\n"
        "  \"status\": \"ok\"\n"
        "}");
}

// Index 3 is the offset of 0xFF in "ok \xff". The stream stays empty, so a refused document leaves
// no partial output behind.
TEST(ResultDocument, InvalidUtf8IsASerializeErrorAndNothingIsWritten) {
    StepResult step;
    step.stdout_text = "ok \xff";
    ChainResult result;
    result.steps.insert_or_replace("s", step);

    std::ostringstream out;
    const auto written = write_document(result, out);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().is<KorvelError::JsonSerialize>());
    EXPECT_EQ(written.error().text(),
              "Failed to serialize results: invalid UTF-8 byte at index 3: 0xFF");
    EXPECT_EQ(out.str(), "");
}

// One table entry: a label for failure messages and the result to write.
struct DocumentCase {
    std::string what;
    ChainResult result;
};

StepResult step_printing(OutputText text) {
    StepResult step;
    step.stdout_text = std::move(text);
    return step;
}

// Puts the step under the key "s".
ChainResult one_step(StepResult step) {
    ChainResult result;
    result.steps.insert_or_replace("s", std::move(step));
    return result;
}

// Inputs chosen to reach the streaming writer's different paths, each checked against the
// tree-built document.
std::vector<DocumentCase> document_cases() {
    std::vector<DocumentCase> cases;
    std::string every_byte;
    for (int byte = 0; byte < 0x80; ++byte) {
        every_byte += static_cast<char>(byte);
    }
    // Every code point 0x00 to 0x7F, so each control byte's escape is compared once.
    cases.push_back({"every ASCII byte", one_step(step_printing(every_byte))});
    // Escapes at every offset of an eight-byte word, between runs of plain text.
    std::string scattered;
    // Run lengths cycle with periods 11 and 7, so the quote, backslash, 0x1F, DEL and é land at
    // shifting offsets from round to round.
    for (int i = 0; i < 64; ++i) {
        scattered += std::string(static_cast<std::size_t>(i % 11), 'a') + "\"" +
                     std::string(static_cast<std::size_t>(i % 7), 'b') + "\\\x1f\x7f\xc3\xa9";
    }
    cases.push_back({"escapes at every offset", one_step(step_printing(scattered))});
    // decode_lossy has already replaced the invalid sequences, so this text is valid and both
    // writers must succeed.
    cases.push_back({"replaced invalid UTF-8",
                     one_step(step_printing(utf8::decode_lossy("a\xff\xe2\x82 \xed\xa0\x80z")))});
    // Non-ASCII text and a line feed inside keys, plus U+2028, which JSON lets pass unescaped.
    cases.push_back({"non-ASCII keys and texts", [] {
                         ChainResult result;
                         result.name = "\u00e9t\u00e9 \U0001F600";
                         result.parameters.insert_or_replace("cl\u00e9\n", "\u2028\u00a0");
                         result.results.insert_or_replace("\u4e2d", "\t");
                         return result;
                     }()});
    // Larger than the writer's buffer, so it is written in parts and past the buffer.
    std::string large_plain(3 * (std::size_t{1} << 20) + 5, 'x');
    std::string large_escaped;
    // Each round is 7 bytes with three escapes; written out it becomes 4 + 6 + 6 + 2 = 18 bytes,
    // so about 5.4 MB of output.
    for (int i = 0; i < 300'000; ++i) {
        large_escaped += "line\x01\x02\n";
    }
    cases.push_back({"large texts", [&] {
                         StepResult step = step_printing(large_escaped);
                         step.stderr_text = large_plain;
                         return one_step(step);
                     }()});
    // Extremes at both ends: uint64 max duration and timeout, int32 min exit code, and a chain
    // duration one below max.
    cases.push_back({"large numbers", [] {
                         StepResult step;
                         step.duration_ms = std::numeric_limits<std::uint64_t>::max();
                         step.exit_code = std::numeric_limits<std::int32_t>::min();
                         step.error = KorvelError::Timeout{"t", std::numeric_limits<std::uint64_t>::max()};
                         ChainResult result = one_step(step);
                         result.duration_ms = std::numeric_limits<std::uint64_t>::max() - 1;
                         return result;
                     }()});
    // One of each error kind, with a quote in a path, an OS error code, a YAML mark, a control
    // byte in a message and an empty runner text.
    cases.push_back({"every error in the errors list", [] {
                         ChainResult result;
                         result.errors = {
                             KorvelError::Io{"p\"", std::error_code(ENOENT, std::system_category())},
                             KorvelError::Io{"bad.yaml", invalid_utf8_error()},
                             KorvelError::YamlParse{"c", YamlError{"a.b", "bad\n", Mark{3, 5}}},
                             KorvelError::JsonSerialize{"m"},
                             KorvelError::Validation{"v"},
                             KorvelError::Execution{"e\x01"},
                             KorvelError::StepExecution{"s", "r"},
                             KorvelError::TypeConversion{"int", "String(\"x\")"},
                             KorvelError::UnresolvedReference{"r", "c"},
                             KorvelError::Timeout{"c", 0},
                             KorvelError::Runner{""},
                         };
                         return result;
                     }()});
    // A step with no fields set, and an empty key mapped to an empty value.
    cases.push_back({"empty texts and an empty step", [] {
                         ChainResult result = one_step(StepResult{});
                         result.name = "";
                         result.results.insert_or_replace("", "");
                         return result;
                     }()});
    // Invalid text: the document is refused with the library's message, first fault first.
    cases.push_back({"invalid byte", one_step(step_printing("ok \xff"))});
    // Each invalid case puts its fault at a different offset or of a different kind; the error
    // texts, offsets included, must match between the two writers.
    cases.push_back({"stray continuation byte", one_step(step_printing("abcdefghij\x80"))});
    cases.push_back({"overlong form", one_step(step_printing("\xe0\x80\x80"))});
    cases.push_back({"surrogate", one_step(step_printing("12345678\xed\xa0\x80"))});
    cases.push_back({"cut short before ASCII", one_step(step_printing("\xe2\x82x"))});
    cases.push_back({"cut short at the end", one_step(step_printing("abc\xf0\x9f\x98"))});
    // The key in inputs and stdout are both invalid; inputs come first in the document, so both
    // writers must report the same one of the two.
    cases.push_back({"invalid key before invalid text", [] {
                         StepResult step = step_printing("\xff");
                         step.inputs.insert_or_replace("k\xc3", "v");
                         return one_step(step);
                     }()});
    // Valid non-ASCII results come before an error whose reason holds an overlong form.
    cases.push_back({"invalid text in an error", [] {
                         ChainResult result;
                         result.results.insert_or_replace("fine", "\xc3\xa9");
                         result.errors.push_back(KorvelError::StepExecution{"s", "r\xc0\xaf"});
                         return result;
                     }()});
    return cases;
}

// Both writers must agree on success; then they must agree on the bytes, or on the error when both
// refuse.
TEST(ResultDocument, StreamedBytesMatchTheTreeOfAJsonLibrary) {
    for (const DocumentCase& c : document_cases()) {
        const auto expected = testing::tree_document(c.result);
        const auto streamed = testing::streamed_document(c.result);
        EXPECT_EQ(streamed.has_value(), expected.has_value()) << c.what;
        if (expected && streamed) {
            // EXPECT_TRUE instead of EXPECT_EQ, so a mismatch in the multi-megabyte cases does not
            // print both documents.
            EXPECT_TRUE(*streamed == *expected) << c.what;
        } else if (!expected && !streamed) {
            EXPECT_EQ(streamed.error(), expected.error()) << c.what;
        }
    }
}

}  // namespace
}  // namespace korvel
