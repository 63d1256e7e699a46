// The built `korvel` as a user runs it: process start, reading the file, checking the chain,
// running the steps and writing the document.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "chain_texts.hpp"
#include "command.hpp"
#include "temp_dir.hpp"

namespace korvel {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// The large chain through the binary. Its one result names an output that no step declares,
/// so korvel reads and checks every step and then stops with an error report, running nothing.
void BinaryLoadsAndValidatesChain(benchmark::State& state) {
    const int steps = static_cast<int>(state.range(0));
    const testing::TempDir dir;
    const std::string missing = "steps.s" + std::to_string(steps - 1) + ".outputs.missing";
    const std::string chain =
        dir.write("chain.yaml", bench::realistic_chain_text(steps) +
                                    "results:\n  last: {ref: " + missing + "}\n");
    const std::string out = dir.path() + "/out";
    const std::string err = dir.path() + "/err";
    for (auto _ : state) {
        const auto status = bench::run_command({KORVEL_BINARY, chain}, out, err);
        if (status != 1 || !bench::read_file(err).contains("Unresolved reference '" + missing)) {
            state.SkipWithError("korvel did not stop at the chain's result");
            break;
        }
    }
}
BENCHMARK(BinaryLoadsAndValidatesChain)->Arg(5'000)->UseRealTime()->Unit(benchmark::kMillisecond);

/// A chain of `state.range(0)` parameters and one step, run whole. The document's
/// "parameters" once took time growing with the square of their number (100,000 took 25 s);
/// the fitted complexity shows whether writing them stays linear.
void ChainOfManyParameters(benchmark::State& state) {
    const auto count = state.range(0);
    const testing::TempDir dir;
    std::string text = "name: many\nparameters:\n";
    for (std::int64_t at = 0; at < count; ++at) {
        const std::string n = std::to_string(at);
        text += "  p" + n + ": {type: int, value: " + n + "}\n";
    }
    text += "steps:\n  one:\n    type: bash\n    script: 'true'\n";
    const std::string chain = dir.write("chain.yaml", text);
    const std::string err = dir.path() + "/err";
    for (auto _ : state) {
        if (bench::run_command({KORVEL_BINARY, chain}, "/dev/null", err) != 0) {
            state.SkipWithError("korvel did not run the chain");
            break;
        }
    }
    state.SetComplexityN(count);
}
BENCHMARK(ChainOfManyParameters)
    ->RangeMultiplier(2)
    ->Range(25'000, 100'000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

/// Goal: the relay chain runs in at most 0.8 times the time of the same work done by a bash
/// loop. Each repetition runs both once, one right after the other, so that the two meet the same
/// load; the median over the repetitions of their ratio is the figure. The time is korvel's.
void RelayChainAgainstBashLoop(benchmark::State& state) {
    const int steps = static_cast<int>(state.range(0));
    const testing::TempDir dir;
    const std::string chain = dir.write("relay.yaml", bench::relay_chain_text(steps));
    const std::string loop = dir.write("relay.sh", bench::relay_bash_loop_text(steps));
    const std::string out = dir.path() + "/out";
    const std::string err = dir.path() + "/err";
    const std::string last_value = std::to_string(steps);
    double korvel_seconds = 0;
    double loop_seconds = 0;
    for (auto _ : state) {
        const auto korvel_start = Clock::now();
        const auto korvel_status = bench::run_command({KORVEL_BINARY, chain}, out, err);
        const double korvel_time = seconds_since(korvel_start);
        const bool korvel_done = korvel_status == 0 && bench::read_file(out).contains(
                                                           "\"value\": \"" + last_value + "\"");
        const auto loop_start = Clock::now();
        const auto loop_status = bench::run_command({"bash", loop, dir.path()}, out, err);
        const double loop_time = seconds_since(loop_start);
        if (!korvel_done || loop_status != 0 ||
            bench::read_file(out) != "value=" + last_value + "\n") {
            state.SkipWithError("the chain or the loop did not pass the value along");
            break;
        }
        state.SetIterationTime(korvel_time);
        korvel_seconds += korvel_time;
        loop_seconds += loop_time;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["korvel_ms"] = korvel_seconds * 1e3 / iterations;
    state.counters["bash_loop_ms"] = loop_seconds * 1e3 / iterations;
    state.counters["ratio"] = loop_seconds > 0 ? korvel_seconds / loop_seconds : 0;
}
BENCHMARK(RelayChainAgainstBashLoop)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvel
