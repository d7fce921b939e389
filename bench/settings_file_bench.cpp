// Load and save of a settings file: time and peak heap memory, for the working file as the
// program keeps it and for the largest file it accepts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/device_data.h"
#include "files/settings_file.h"
#include "peak_memory.h"

namespace {

// The block the benchmarks save and load.
taxi::DeviceData deviceData{};

namespace fs = std::filesystem;

// A folder of its own for the working file, the start-up directory of its working file record.
class BenchFolder {
public:
    BenchFolder()
    {
        std::random_device random;
        do {
            path_ = fs::temp_directory_path() / ("taxiprog-bench-" + std::to_string(random()));
        } while (!fs::create_directory(path_));
        working_.startupDirectory = path_.string();
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string workingFilePath() const { return taxi::workingFilePath(working_); }

private:
    fs::path path_;
    taxi::WorkingFile working_;
};

void fillBlock()
{
    taxi::resetDeviceData(deviceData);
    for (int i = 0; i < taxi::HEADER_LINE_COUNT; ++i)
        taxi::storeHeaderLine(deviceData, i, "  Taxi service 24 hours", 23);
    for (int n = 0; n < taxi::TARIFF_COUNT; ++n) deviceData.tariffs[n] = {1500 + n, 30000 + n, 4000, -n};
    deviceData.switchOnTimes[0] = 2200;
    deviceData.switchOnTimes[1] = 600;
    deviceData.pulsesPerKm = 6000;
}

// The save half. A settings file as the program keeps it (about 1 KB: the block's keys, the port
// names and a note) and one of 1 MiB, the most a settings file may hold, its bulk in keys
// that nothing reads or writes. A save reads the file, updates it in memory, writes a
// temporary, forces it to disk, renames it and forces the folder: it is set against a plain
// write of the same bytes (open, write, close), and against that write forced to disk too.

constexpr std::size_t LARGEST_FILE = 1024 * 1024;

// The bytes of the file the save starts from, of about kib KiB.
std::string startingFile(std::int64_t kib)
{
    std::string text =
        "; taximeter settings\r\n[PORTS]\r\nCOM1=/dev/ttyUSB0\r\nCOM2=/dev/serial/by-id/usb-FTDI_FT232R\r\n";
    // Room for the keys the save adds, so that the file stays within the limit.
    const std::size_t size = kib == 1 ? text.size() : static_cast<std::size_t>(kib) * 1024 - 2048;
    for (int i = 0; text.size() < size; ++i) text += "note" + std::to_string(i) + " = kept by every save\r\n";
    return text;
}

// The barest write of a file in place: no buffer of its own, the old content truncated.
void plainWrite(const std::string& path, const std::string& bytes, bool forced)
{
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(out, bytes.data(), bytes.size()));
    if (forced) ::fsync(out);
    ::close(out);
}

template <typename Work>
double secondsPerRun(int runs, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_SaveSettingsFile(benchmark::State& state)
{
    BenchFolder folder;
    fillBlock();
    const std::string path = folder.workingFilePath();
    std::ofstream(path, std::ios::binary) << startingFile(state.range(0));
    if (!taxi::saveSettings(deviceData, path)) state.SkipWithError("the working file could not be written");
    std::ifstream saved(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(saved), {}};
    if (bytes.size() > LARGEST_FILE) state.SkipWithError("the file is past the limit");

    const std::string plainPath = path + ".plain";
    constexpr int BASELINE_RUNS = 50;
    const double plain = secondsPerRun(BASELINE_RUNS, [&] { plainWrite(plainPath, bytes, false); });
    const double forced = secondsPerRun(BASELINE_RUNS, [&] { plainWrite(plainPath, bytes, true); });
    const std::size_t plainPeak = taxi::bench::peakHeapBytesOf([&] {
        const std::string held = bytes;  // a plain writer holds the bytes it writes
        plainWrite(plainPath, held, false);
    });
    const std::size_t savePeak =
        taxi::bench::peakHeapBytesOf([&] { benchmark::DoNotOptimize(taxi::saveSettings(deviceData, path)); });

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(taxi::saveSettings(deviceData, path));
    const double save = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());

    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.counters["time_vs_plain"] = save / plain;
    state.counters["time_vs_forced"] = save / forced;
    state.counters["peak_bytes"] = static_cast<double>(savePeak);
    state.counters["peak_vs_plain"] = static_cast<double>(savePeak) / static_cast<double>(plainPeak);
    state.counters["peak_vs_file"] = static_cast<double>(savePeak) / static_cast<double>(bytes.size());
}
BENCHMARK(BM_SaveSettingsFile)->ArgName("kib")->Arg(1)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The load half. The same two files, saved once so that they hold the block's keys, and a third of
// 1 MiB whose bulk is LF-only blank lines right under [COMMON]: the most lines a file within the
// limit can hold, each of them passed by every lookup of a COMMON key. A load reads the file,
// finds where its lines begin and reads the block's keys; it is set against a plain read of the same
// bytes (open, read into one buffer, close).

// The barest read of a whole file into memory.
std::string plainRead(const std::string& path)
{
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    ::fstat(in, &status);
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    benchmark::DoNotOptimize(::read(in, bytes.data(), bytes.size()));
    ::close(in);
    return bytes;
}

enum class LoadedFile : std::int64_t { REAL, LARGEST_OF_NOTES, LARGEST_OF_BLANK_LINES };

// Writes the file to load at path: saved from the starting file, then, for the blank lines,
// filled up to the limit under its [COMMON] line.
bool writeFileToLoad(const std::string& path, LoadedFile kind)
{
    std::ofstream(path, std::ios::binary) << startingFile(kind == LoadedFile::LARGEST_OF_NOTES ? 1024 : 1);
    if (!taxi::saveSettings(deviceData, path)) return false;
    if (kind != LoadedFile::LARGEST_OF_BLANK_LINES) return true;
    std::string text = plainRead(path);
    const std::string common = "[COMMON]\r\n";
    text.insert(text.find(common) + common.size(), std::string(LARGEST_FILE - text.size(), '\n'));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return true;
}

void BM_LoadSettingsFile(benchmark::State& state)
{
    BenchFolder folder;
    fillBlock();
    const std::string path = folder.workingFilePath();
    if (!writeFileToLoad(path, static_cast<LoadedFile>(state.range(0))) || !taxi::loadSettings(deviceData, path))
        state.SkipWithError("the file to load could not be made");
    const std::size_t fileBytes = plainRead(path).size();

    constexpr int BASELINE_RUNS = 50;
    const double plain = secondsPerRun(BASELINE_RUNS, [&] { benchmark::DoNotOptimize(plainRead(path)); });
    const std::size_t plainPeak = taxi::bench::peakHeapBytesOf([&] { benchmark::DoNotOptimize(plainRead(path)); });
    const std::size_t loadPeak =
        taxi::bench::peakHeapBytesOf([&] { benchmark::DoNotOptimize(taxi::loadSettings(deviceData, path)); });

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(taxi::loadSettings(deviceData, path));
    const double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());

    state.counters["file_bytes"] = static_cast<double>(fileBytes);
    state.counters["time_vs_plain"] = load / plain;
    state.counters["peak_bytes"] = static_cast<double>(loadPeak);
    state.counters["peak_vs_plain"] = static_cast<double>(loadPeak) / static_cast<double>(plainPeak);
    state.counters["peak_vs_file"] = static_cast<double>(loadPeak) / static_cast<double>(fileBytes);
}
BENCHMARK(BM_LoadSettingsFile)
    ->ArgName("file")
    ->Arg(static_cast<std::int64_t>(LoadedFile::REAL))
    ->Arg(static_cast<std::int64_t>(LoadedFile::LARGEST_OF_NOTES))
    ->Arg(static_cast<std::int64_t>(LoadedFile::LARGEST_OF_BLANK_LINES))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
