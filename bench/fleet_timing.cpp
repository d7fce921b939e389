// A fleet of four simulated meters against one meter, in the same run, as a workshop runs it:
// taxiprog-cli started against meters on ptys at the real 55 ms tick. For write with its
// read-back and for verify, the wall time of four meters over that of one (target at most
// 1.05: the meters run at once), and the processor time the program takes while it writes four,
// user and system, over its wall time (target under 2 % of one core).
//
// Run: build/<dir>/bench/fleet_timing
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/cli_run.h"
#include "files/settings_file.h"
#include "sim/meter_model.h"
#include "tests/support/sim_process.h"

namespace {

constexpr int METERS = 4;

using taxi::bench::ChildRun;
using taxi::bench::runCli;

// Four meters on ports 1..4 of a folder's working file, and the file they are written and
// checked against: the simulator's own block.
class Bench {
public:
    Bench() : folder_(std::filesystem::temp_directory_path() / ("taxiprog-fleet-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder_);
        std::ofstream ports(folder_ / "dRk.cfG", std::ios::binary);
        ports << "[PORTS]\r\n";
        for (int i = 0; i < METERS; ++i) {
            meters_[i] = std::make_unique<taxi::test::SimProcess>();
            ports << "COM" << i + 1 << "=" << meters_[i]->ptyPath() << "\r\n";
        }
        taxi::saveSettings(taxi::sim::recognisableBlock(), (folder_ / "park.dRk").string());
    }
    ~Bench()
    {
        for (auto& meter : meters_) meter.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    bool started() const
    {
        for (const auto& meter : meters_)
            if (!meter->started()) return false;
        return true;
    }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::array<std::unique_ptr<taxi::test::SimProcess>, METERS> meters_;
};

void BM_FourMetersAgainstOne(benchmark::State& state, const char* command)
{
    Bench bench;
    if (!bench.started()) {
        state.SkipWithError("taxiprog-sim did not start");
        return;
    }
    double oneSum = 0, fourSum = 0, ratioSum = 0, cpuShareSum = 0;
    for (auto _ : state) {
        const ChildRun one = runCli(bench.folder(), {command, "park.dRk", "--port", "1", "--quiet"});
        const ChildRun four = runCli(bench.folder(), {command, "park.dRk", "--port", "1-4", "--quiet"});
        if (!one.succeeded() || !four.succeeded()) {
            state.SkipWithError("a meter did not end ok");
            break;
        }
        state.SetIterationTime(four.wallSeconds);
        oneSum += one.wallSeconds;
        fourSum += four.wallSeconds;
        ratioSum += four.wallSeconds / one.wallSeconds;
        cpuShareSum += four.cpuSeconds / four.wallSeconds;
    }
    const double n = double(state.iterations());
    state.counters["one_ms"] = oneSum / n * 1000;
    state.counters["four_ms"] = fourSum / n * 1000;
    state.counters["four_to_one"] = ratioSum / n;        // target <= 1.05
    state.counters["cpu_share_four"] = cpuShareSum / n;  // target < 0.02 (write)
}

BENCHMARK_CAPTURE(BM_FourMetersAgainstOne, write, "write")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FourMetersAgainstOne, verify, "verify")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
