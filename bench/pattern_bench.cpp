// The pattern engine on its own: compiling the patterns of a large chain, and searching a large
// output.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "korvel/pattern.hpp"

namespace korvel {
namespace {

/// The 2,501 distinct patterns of the 5,000-step chain of `realistic_chain_text`.
std::vector<std::string> validation_patterns() {
    std::vector<std::string> patterns = {R"(n=(\d+))"};
    for (int step = 1; step <= 5'000; step += 2) {
        std::string pattern = "s";
        pattern += std::to_string(step);
        pattern += R"(=(\S+))";
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}

void CompileValidationPatterns(benchmark::State& state) {
    const std::vector<std::string> patterns = validation_patterns();
    for (auto _ : state) {
        for (const std::string& pattern : patterns) {
            auto compiled = Pattern::compile(pattern);
            benchmark::DoNotOptimize(compiled);
        }
    }
    state.counters["patterns"] = static_cast<double>(patterns.size());
}
BENCHMARK(CompileValidationPatterns)->Unit(benchmark::kMillisecond);

/// 50 MB of log lines, with the one line the patterns look for at the very end.
const std::string& fifty_megabytes_of_output() {
    static const std::string output = [] {
        std::string text;
        text.reserve(50'000'100);
        const std::string line = "step 7: compiled module é-42 in 1.25 s, 3 warnings\n";
        while (text.size() + line.size() < 50'000'000) {
            text += line;
        }
        text += "version=4.2.1 with 0 errors";
        return text;
    }();
    return output;
}

/// Arg 0: a pattern with a literal start; arg 1: one led by word boundaries and classes, which
/// PCRE2 must try at every position.
void SearchFiftyMegabytes(benchmark::State& state) {
    const std::string pattern = state.range(0) == 0 ? R"(version=(\S+))" : R"(\b(\d+) errors\b)";
    const auto compiled = Pattern::compile(pattern);
    const std::string& output = fifty_megabytes_of_output();
    for (auto _ : state) {
        const auto found = compiled->find(output);
        if (!found || !*found) {
            state.SkipWithError("the pattern did not match");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(SearchFiftyMegabytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvel
