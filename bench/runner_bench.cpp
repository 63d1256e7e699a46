// What korvel adds to starting a script, and what collecting large output costs in memory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "korvel/runner.hpp"

// Passed to posix_spawnp so that bash inherits this process's environment.
extern char** environ;

namespace {

// Built once and reused by both runner benchmarks.
const korvel::Interpreter kBash{"bash", {}, ".sh"};
const std::string kOneLine = "echo hi";

void RunnerOneLineScript(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration runs the script with a 10-second limit, and the check passes only when
        // the captured text is exactly "hi", without echo's newline.
        auto outcome = korvel::runner::run(kOneLine, kBash, korvel::TimeLimit::starting_now(10));
        if (!outcome || outcome->stdout != "hi") {
            state.SkipWithError("the script did not run");
            break;
        }
    }
}
BENCHMARK(RunnerOneLineScript)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The floor: posix_spawn of `bash FILE` with output to /dev/null, then waitpid.
void BareSpawnOneLineScript(benchmark::State& state) {
    // The script is written once to a fixed path before the loop and unlinked after it.
    const std::string path = "/tmp/korvel_bench_bare.sh";
    std::ofstream(path) << kOneLine << '\n';
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout is redirected, so bash's stderr stays the benchmark's own.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "bash";
    std::string script = path;
    // argv points into the two strings, which live for the whole loop.
    char* argv[] = {program.data(), script.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "bash", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start bash");
            break;
        }
        int status = 0;
        // Only starting and reaping bash is measured, and the status is not looked at.
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    unlink(path.c_str());
}
BENCHMARK(BareSpawnOneLineScript)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Peak resident memory of the whole process, against the 100 MB the step prints.
void RunnerHundredMegabytesOfOutput(benchmark::State& state) {
    // This is the byte count head -c produces, and the captured stdout must match it exactly.
    constexpr double kOutputBytes = 100'000'000;
    for (auto _ : state) {
        auto outcome = korvel::runner::run("head -c 100000000 /dev/zero | tr '\\0' x", kBash,
                                           korvel::TimeLimit::starting_now(60));
        if (!outcome || !outcome->stdout || outcome->stdout->size() != kOutputBytes) {
            state.SkipWithError("the output did not arrive whole");
            break;
        }
    }
    rusage usage{};
    // RUSAGE_SELF covers this whole process, where runner::run gathers the output, and ru_maxrss
    // is the peak over the process's life so far.
    getrusage(RUSAGE_SELF, &usage);
    // A peak of 150,000 becomes 153,600,000 bytes, which is 1.536 per output byte.
    const double peak_bytes = static_cast<double>(usage.ru_maxrss) * 1024;
    state.counters["peak_rss_MB"] = peak_bytes / 1e6;
    state.counters["peak_rss_per_output_byte"] = peak_bytes / kOutputBytes;
    // Each iteration counts 100 MB, so three iterations report 300,000,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kOutputBytes));
}
BENCHMARK(RunnerHundredMegabytesOfOutput)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
