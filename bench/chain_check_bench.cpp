// Reading and checking a large chain before anything runs: the time a user waits before the
// first step starts.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "chain_texts.hpp"
#include "korvel/chain.hpp"
#include "korvel/chain_loader.hpp"
#include "temp_dir.hpp"

namespace korvel {
namespace {

/// Goal: 5,000 steps read from their file and validated in under 50 ms.
void LoadAndValidateChain(benchmark::State& state) {
    const auto steps = static_cast<std::size_t>(state.range(0));
    const testing::TempDir dir;
    const std::string text = bench::realistic_chain_text(static_cast<int>(steps));
    const std::string path = dir.write("chain.yaml", text);
    std::optional<Chain> chain;
    for (auto _ : state) {
        auto helper = load_chain(path);
        if (!helper) {
            state.SkipWithError("the generated chain did not load");
            break;
        }
        chain = Chain::from(std::move(*helper));
        const auto valid = chain->validate();
        // Freeing the records is not part of getting ready to run.
        state.PauseTiming();
        if (!valid || chain->steps.size() != steps) {
            state.SkipWithError("the generated chain did not validate");
            break;
        }
        chain.reset();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(LoadAndValidateChain)->Arg(5'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvel
