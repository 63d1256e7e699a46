#include <benchmark/benchmark.h>

#include <string>

#include "korvel/chain_loader.hpp"

namespace korvel {
namespace {

/// A chain of `steps` steps of about 200 bytes each, every one with a reference input, an
/// inline input, a script and an output.
std::string chain_text(int steps) {
    std::string text =
        "name: bench\ntimeout: 600\nparameters:\n  release:\n    value: \"1.4\"\n"
        "steps:\n";
    for (int i = 0; i < steps; ++i) {
        const std::string n = std::to_string(i);
        text += "  step_" + n +
                ":\n    type: bash\n    inputs:\n      rel:\n"
                "        ref: parameters.release\n      count: {type: int, value: " +
                n +
                "}\n"
                "    script: echo \"v={{ inputs.rel }} n={{ inputs.count }}\"\n"
                "    outputs:\n      n:\n        pattern: n=(\\d+)\n";
    }
    return text;
}

/// Nine levels of anchors, each aliasing the previous one ten times.
std::string billion_laughs() {
    std::string text = "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (char level = 'b'; level <= 'i'; ++level) {
        text += std::string(1, level) + ": &" + level + " [";
        for (int i = 0; i < 10; ++i) {
            text += std::string(i == 0 ? "*" : ", *") + static_cast<char>(level - 1);
        }
        text += "]\n";
    }
    return text;
}

void BM_ReadChain(benchmark::State& state) {
    const std::string text = chain_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto chain = read_chain_document(text);
        // Only the reading counts; freeing the records is not part of loading a chain.
        state.PauseTiming();
        if (!chain || chain->steps.size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the generated chain did not load");
            break;
        }
        chain = ChainHelper{};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadChain)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_RefuseBillionLaughs(benchmark::State& state) {
    const std::string text = billion_laughs();
    for (auto _ : state) {
        auto chain = read_chain_document(text);
        if (chain) {
            state.SkipWithError("the alias bomb was accepted");
            break;
        }
        benchmark::DoNotOptimize(chain);
    }
}
BENCHMARK(BM_RefuseBillionLaughs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvel
