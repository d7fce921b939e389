// Load and save of the working file, as at start-up and exit, and of a 10 MB file to
// show that a huge hand-edited file costs time in proportion to its size only.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "data/device_data.h"
#include "files/settings_file.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for the working file, made the start-up directory while it lives.
class BenchFolder {
public:
    BenchFolder()
    {
        std::random_device random;
        do {
            path_ = fs::temp_directory_path() / ("taxiprog-bench-" + std::to_string(random()));
        } while (!fs::create_directory(path_));
        taxi::startupDirectory = path_.string();
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

private:
    fs::path path_;
};

void fillBlock()
{
    taxi::resetDeviceData();
    for (int i = 0; i < taxi::HEADER_LINE_COUNT; ++i) taxi::storeHeaderLine(i, "  Taxi service 24 hours", 23);
    for (int n = 0; n < taxi::TARIFF_COUNT; ++n) taxi::deviceData.tariffs[n] = {1500 + n, 30000 + n, 4000, -n};
    taxi::deviceData.switchOnTimes[0] = 2200;
    taxi::deviceData.switchOnTimes[1] = 600;
    taxi::deviceData.pulsesPerKm = 6000;
}

void writeLargeWorkingFile()
{
    std::ofstream out(taxi::workingFilePath(), std::ios::binary | std::ios::trunc);
    out << "[PORTS]\r\n";
    for (int i = 0; out.tellp() < 10'000'000; ++i) out << "note" << i << " = kept by every save\r\n";
}

void BM_LoadWorkingFile(benchmark::State& state)
{
    BenchFolder folder;
    fillBlock();
    if (state.range(0) != 0) writeLargeWorkingFile();
    if (!taxi::saveSettings()) state.SkipWithError("the working file could not be written");
    for (auto _ : state) benchmark::DoNotOptimize(taxi::loadSettings());
}
BENCHMARK(BM_LoadWorkingFile)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SaveWorkingFile(benchmark::State& state)
{
    BenchFolder folder;
    fillBlock();
    if (state.range(0) != 0) writeLargeWorkingFile();
    if (!taxi::saveSettings()) state.SkipWithError("the working file could not be written");
    for (auto _ : state) benchmark::DoNotOptimize(taxi::saveSettings());
}
BENCHMARK(BM_SaveWorkingFile)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
