/*
 * Runs each example chain and each guide example through korvel and checks the status field of the
 * JSON document it prints. It also checks that the JSON block in the chain-format guide matches
 * what korvel prints for the guide's outputs.yaml.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "run_korvel.hpp"

namespace korvel::testing {
namespace {

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lists only direct children ending exactly in .yaml, sorted because directory order is
// unspecified, so runs and failure messages come in a stable order.
std::vector<std::filesystem::path> chains_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> chains;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".yaml") {
            chains.push_back(entry.path());
        }
    }
    std::ranges::sort(chains);
    return chains;
}

std::string status_of(const KorvelRun& run) {
    return nlohmann::json::parse(run.out).at("status").get<std::string>();
}

TEST(Examples, EveryExampleChainEndsOk) {
    const auto chains = chains_in(KORVEL_EXAMPLES);
    ASSERT_FALSE(chains.empty());
    for (const auto& chain : chains) {
        const KorvelRun run = run_korvel({chain.string()});
        // ASSERT, so a failed run stops before status_of tries to parse output that may not be
        // JSON.
        ASSERT_EQ(run.status, 0) << chain << "\n" << run.err;
        EXPECT_EQ(status_of(run), "ok") << chain << "\n" << run.out;
    }
}

TEST(Examples, GuideExamplesEndAsTheGuideSays) {
    const std::filesystem::path folder = std::string(KORVEL_DOCS) + "/examples";
    for (const auto& chain : chains_in(folder)) {
        const KorvelRun run = run_korvel({chain.string()});
        ASSERT_EQ(run.status, 0) << chain << "\n" << run.err;
        // Only the chain whose stem is failure must end nok.
        const std::string expected = chain.stem() == "failure" ? "nok" : "ok";
        EXPECT_EQ(status_of(run), expected) << chain << "\n" << run.out;
    }
}

TEST(Examples, GuideShowsTheDocumentOfItsOutputsExample) {
    const std::string guide = read_text(std::string(KORVEL_DOCS) + "/chain-format.md");
    const std::string opening = "```json\n";
    const auto begin = guide.find(opening) + opening.size();
    // Takes the text between the first json fence opening and the next closing fence.
    const std::string shown = guide.substr(begin, guide.find("```", begin) - begin);

    const KorvelRun run = run_korvel({std::string(KORVEL_DOCS) + "/examples/outputs.yaml"});
    EXPECT_EQ(without_durations(run.out), without_durations(shown));
}

}  // namespace
}  // namespace korvel::testing
