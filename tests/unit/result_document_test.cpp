#include "korvel/result_document.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace korvel {
namespace {

OrderedMap<std::string> texts(std::initializer_list<std::pair<std::string, std::string>> entries) {
    OrderedMap<std::string> map;
    for (const auto& [key, value] : entries) {
        map.insert_or_replace(key, value);
    }
    return map;
}

std::string document_of(const ChainResult& result) {
    const auto document = serialize(result);
    EXPECT_TRUE(document) << document.error().text();
    return document.value_or("");
}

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

TEST(ResultDocument, ChainThatRanNothing) {
    EXPECT_EQ(document_of(ChainResult{}), R"json({
  "duration_ms": 0,
  "status": "ok"
})json");
}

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

TEST(ResultDocument, InvalidUtf8IsASerializeError) {
    StepResult step;
    step.stdout_text = "ok \xff";
    ChainResult result;
    result.steps.insert_or_replace("s", step);

    const auto document = serialize(result);
    ASSERT_FALSE(document);
    EXPECT_TRUE(document.error().is<KorvelError::JsonSerialize>());
    EXPECT_EQ(document.error().text(),
              "Failed to serialize results: invalid UTF-8 byte at index 3: 0xFF");
}

}  // namespace
}  // namespace korvel
