// The built `korvel` on steps that print a lot, and on the smallest runs: where the time goes
// is the path of the output to the document, or starting up.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "command.hpp"
#include "temp_dir.hpp"

namespace korvel {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/// A chain of one step running `script`, capturing `marker=(\w+)` when `capture` is set.
std::string one_step_chain(const std::string& script, bool capture) {
    std::string text = "name: one\nsteps:\n  print:\n    type: bash\n    script: " + script + "\n";
    if (capture) {
        text += "    outputs:\n      marker: {pattern: 'marker=(\\w+)'}\n";
    }
    return text;
}

/// The same work done by a short Python program: run the script through a pipe, decode,
/// trim, search the marker.
constexpr std::string_view kPythonReader = R"py(import re, subprocess, sys
out = subprocess.run(["bash", sys.argv[1]], stdout=subprocess.PIPE).stdout
text = out.decode("utf-8", "replace").strip()
print(re.search(r"marker=(\w+)", text).group(1))
)py";

/// Goal: korvel takes at most 0.5 times as long as the Python program, and holds at most 1.3
/// bytes resident per output byte. The step prints `state.range(0)` MB of 80-byte lines made of
/// the character `state.range(1)` and a marker line at the end; the document goes to /dev/null.
/// Lines of 'm', the pattern's first character, make every byte a place where a match may start. Each repetition runs both once;
/// the counters are medians of the pairs.
void LargeOutputAgainstPython(benchmark::State& state) {
    const auto megabytes = static_cast<std::size_t>(state.range(0));
    const testing::TempDir dir;
    const std::string line(79, static_cast<char>(state.range(1)));
    std::string output;
    output.reserve(megabytes * 1'000'000 + 100);
    while (output.size() < megabytes * 1'000'000) {
        output += line + '\n';
    }
    output += "marker=found\n";
    const std::string data = dir.write("output.txt", output);
    const std::string script = dir.write("print.sh", "cat '" + data + "'\n");
    const std::string chain = dir.write("chain.yaml", one_step_chain("cat '" + data + "'", true));
    const std::string reader = dir.write("reader.py", std::string(kPythonReader));
    const std::string err = dir.path() + "/err";
    std::vector<double> ratios;
    std::vector<double> rss_per_byte;
    for (auto _ : state) {
        const auto korvel_start = Clock::now();
        const auto korvel = bench::run_measured({KORVEL_BINARY, chain}, "/dev/null", err);
        const double korvel_time = seconds_since(korvel_start);
        const auto python_start = Clock::now();
        const auto python = bench::run_command({"python3", reader, script}, "/dev/null", err);
        const double python_time = seconds_since(python_start);
        if (!korvel || korvel->status != 0 || python != 0) {
            state.SkipWithError("korvel or the Python program failed");
            break;
        }
        state.SetIterationTime(korvel_time);
        ratios.push_back(korvel_time / python_time);
        rss_per_byte.push_back(korvel->peak_rss_bytes / static_cast<double>(output.size()));
    }
    state.counters["ratio"] = median(ratios);
    state.counters["rss_per_output_byte"] = median(rss_per_byte);
}
BENCHMARK(LargeOutputAgainstPython)
    ->Args({50, 'o'})
    ->Args({50, 'm'})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

/// Goal: at most 1.3 bytes resident per output byte, for output made of a control character
/// that the document escapes to six bytes.
void ControlCharacterOutput(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) * 1'000'000;
    const testing::TempDir dir;
    const std::string chain = dir.write(
        "chain.yaml",
        one_step_chain("head -c " + std::to_string(bytes) + " /dev/zero | tr '\\0' '\\1'", false));
    const std::string err = dir.path() + "/err";
    std::vector<double> rss_per_byte;
    for (auto _ : state) {
        const auto korvel = bench::run_measured({KORVEL_BINARY, chain}, "/dev/null", err);
        if (!korvel || korvel->status != 0) {
            state.SkipWithError("korvel failed");
            break;
        }
        rss_per_byte.push_back(korvel->peak_rss_bytes / static_cast<double>(bytes));
    }
    state.counters["rss_per_output_byte"] = median(rss_per_byte);
}
BENCHMARK(ControlCharacterOutput)
    ->Arg(100)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// Goal: a step printing just under the output bound of 1 GiB has its document written within
/// 4 GB of address space.
void NearlyAGibibyteUnderAddressLimit(benchmark::State& state) {
    const testing::TempDir dir;
    const std::string chain = dir.write(
        "chain.yaml",
        one_step_chain("head -c 1073000000 /dev/zero | tr '\\0' '\\1'", false));
    const std::string err = dir.path() + "/err";
    const std::string limited = "ulimit -v 4000000 && exec \"$0\" \"$1\"";
    for (auto _ : state) {
        const auto status =
            bench::run_command({"bash", "-c", limited, KORVEL_BINARY, chain}, "/dev/null", err);
        if (status != 0) {
            state.SkipWithError("korvel did not write the document within the limit");
            break;
        }
    }
}
BENCHMARK(NearlyAGibibyteUnderAddressLimit)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// Goal: at most 1 ms.
void BinaryVersion(benchmark::State& state) {
    const testing::TempDir dir;
    const std::string err = dir.path() + "/err";
    for (auto _ : state) {
        if (bench::run_command({KORVEL_BINARY, "--version"}, "/dev/null", err) != 0) {
            state.SkipWithError("korvel --version failed");
            break;
        }
    }
}
BENCHMARK(BinaryVersion)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Goal: a chain of one step running `true` takes at most twice as long as `bash -c true`.
/// Each repetition runs both once; `ratio` is the median of the pairs.
void OneStepTrueAgainstBash(benchmark::State& state) {
    const testing::TempDir dir;
    const std::string chain = dir.write("chain.yaml", one_step_chain("'true'", false));
    const std::string err = dir.path() + "/err";
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto korvel_start = Clock::now();
        const auto korvel = bench::run_command({KORVEL_BINARY, chain}, "/dev/null", err);
        const double korvel_time = seconds_since(korvel_start);
        const auto bash_start = Clock::now();
        const auto bash = bench::run_command({"bash", "-c", "true"}, "/dev/null", err);
        const double bash_time = seconds_since(bash_start);
        if (korvel != 0 || bash != 0) {
            state.SkipWithError("korvel or bash failed");
            break;
        }
        state.SetIterationTime(korvel_time);
        ratios.push_back(korvel_time / bash_time);
    }
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(OneStepTrueAgainstBash)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvel
