// taxiprog-cli's write with its read-back, as a user runs it: the program started against a
// meter on a pty, at the real 55 ms tick, the read before the write left out (--no-backup). Its
// wall time against the nominal 140 + 14 ticks (target at most 1.02), and the processor time it
// takes meanwhile, user and system, over its wall time (target at most 2 %): between ticks it
// sleeps.
//
// Run: build/<dir>/bench/cli_write_timing
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/cli_run.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "sim/meter_model.h"
#include "tests/support/sim_process.h"

namespace {

constexpr int WRITE_TICKS = 140;  // 14 requests of 10 ticks each
constexpr int READ_TICKS = 14;
constexpr double TICK_SECONDS = 0.055;

using taxi::bench::ChildRun;
using taxi::bench::runCli;

void BM_CliWriteWithReadBack(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("taxiprog-cli-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    taxi::test::SimProcess sim;
    if (!sim.started()) {
        state.SkipWithError("taxiprog-sim did not start");
        return;
    }
    std::ofstream(folder / "dRk.cfG", std::ios::binary) << "[PORTS]\r\nCOM1=" << sim.ptyPath() << "\r\n";
    taxi::saveSettings(taxi::sim::recognisableBlock(), (folder / "park.dRk").string());

    const double nominal = (WRITE_TICKS + READ_TICKS) * TICK_SECONDS;
    double ratioSum = 0, cpuShareSum = 0, wallSum = 0;
    for (auto _ : state) {
        const ChildRun run = runCli(folder, {"write", "park.dRk", "--no-backup", "--quiet"});
        if (!run.succeeded()) {
            state.SkipWithError("the write did not succeed");
            break;
        }
        state.SetIterationTime(run.wallSeconds);
        ratioSum += run.wallSeconds / nominal;
        cpuShareSum += run.cpuSeconds / run.wallSeconds;
        wallSum += run.wallSeconds;
    }
    const double n = double(state.iterations());
    state.counters["nominal_ms"] = nominal * 1000;
    state.counters["wall_ms"] = wallSum / n * 1000;
    state.counters["wall_to_nominal"] = ratioSum / n;  // target <= 1.02
    state.counters["cpu_share"] = cpuShareSum / n;     // target <= 0.02
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(BM_CliWriteWithReadBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
