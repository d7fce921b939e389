// The workshop journal at a million records: the last 50 listed (what `taxiprog-cli journal`
// shows; target under 50 ms), the same with a meter's filter, and the whole journal checked
// (`journal check`; target under 10 s). The journal is made once, in one transaction, of a
// workshop's mix of exchanges: reads, writes with the block before them and their read-back,
// verifies, clocks, passwords and link tests, over a hundred meters.
//
// Run: build/<dir>/bench/journal_bench. TAXIPROG_BENCH_JOURNAL=FILE keeps the journal in FILE and
// takes it from there next time, instead of making it anew in a temporary folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "data/device_data.h"
#include "journal/journal.h"

namespace {

namespace fs = std::filesystem;
using namespace taxi;

constexpr std::int64_t RECORD_COUNT = 1'000'000;
constexpr int METER_COUNT = 100;
constexpr std::int64_t FIRST_START_MS = 1'600'000'000'000;  // 2020-09-13

DeviceData meterBlock(int meter, int tariffs)
{
    DeviceData block{};
    resetDeviceData(block);
    const std::string header = "TAXI PARK " + std::to_string(meter);
    storeHeaderLine(block, 0, header.data(), header.size());
    storeHeaderLine(block, 1, "  ul. Lenina 1", 14);
    for (int n = 0; n < TARIFF_COUNT; ++n) block.tariffs[n] = {1500 + tariffs + n, 30000 + tariffs, 4000, 100 * n};
    block.switchOnTimes[0] = 2200;
    block.switchOnTimes[1] = 600;
    block.pulsesPerKm = 6000 + meter;
    return block;
}

// Record i of the journal: its start and its end.
void makeRecord(std::int64_t i, std::mt19937& random, RecordStart& start, RecordEnd& end)
{
    const int meter = static_cast<int>(random() % METER_COUNT);
    const unsigned kind = random() % 100;
    start = {};
    end = {};
    start.startedAtMs = FIRST_START_MS + i * 30'000;
    start.program = i % 3 == 0 ? "taxiprog" : "taxiprog-cli";
    start.programVersion = "2.0";
    start.osUser = "operator" + std::to_string(i % 4);
    start.host = "workshop-" + std::to_string(i % 2);
    start.portNumber = 1 + static_cast<int>(i % 4);
    start.device = "/dev/ttyUSB" + std::to_string(i % 4);
    end.endedAtMs = start.startedAtMs + 800;
    end.ending = RecordEnding::DONE;
    end.exitCode = 0;
    const DeviceData before = meterBlock(meter, static_cast<int>(i % 7));
    if (kind < 50) {
        start.command = RecordCommand::READ;
        end.message = "Считано из таксометра";
        end.blockRead = journalBlock(before);
    } else if (kind < 80) {
        start.command = RecordCommand::WRITE;
        DeviceData sent = meterBlock(meter, static_cast<int>(i % 7) + 1);
        start.settingsPath = "/home/operator/park-" + std::to_string(meter) + ".dRk";
        start.settingsSha256 = std::string(64, 'a');
        start.blockBefore = journalBlock(before);
        start.blockSent = journalBlock(sent);
        end.endedAtMs = start.startedAtMs + 8500;
        end.message = "Записано в таксометр";
        end.linesWritten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
        end.blockRead = journalBlock(sent);
    } else if (kind < 90) {
        start.command = RecordCommand::VERIFY;
        start.settingsPath = "/home/operator/park-" + std::to_string(meter) + ".dRk";
        end.message = "Таксометр совпадает с файлом";
        end.blockRead = journalBlock(before);
    } else if (kind < 95) {
        start.command = RecordCommand::CLOCK;
        start.clockSent = "2025-01-03 17:05:00";
        end.message = "Дата и время установлены";
    } else if (kind < 98) {
        start.command = RecordCommand::PASSWORD;
        start.passwordKind = PasswordKind::TAXIMETER;
        end.message = "Пароль таксометра установлен";
    } else {
        start.command = RecordCommand::LINK_TEST;
        end.ending = RecordEnding::NO_ANSWER;
        end.message = "Нет ответа от таксометра";
        end.exitCode = 4;
    }
}

// The journal of the benchmarks, made once for all of them.
class BenchJournal {
public:
    BenchJournal()
    {
        if (const char* kept = std::getenv("TAXIPROG_BENCH_JOURNAL")) {
            path_ = kept;
        } else {
            std::random_device random;
            folder_ = fs::temp_directory_path() / ("taxiprog-journal-bench-" + std::to_string(random()));
            fs::create_directory(folder_);
            path_ = folder_ / "journal.sqlite";
        }
        if (fs::exists(path_)) return;
        const auto started = std::chrono::steady_clock::now();
        JournalResult<Journal> journal = Journal::open(path_, JournalAccess::WRITE);
        if (!journal) {
            std::fprintf(stderr, "journal_bench: %s\n", journal.failure.c_str());
            std::exit(1);
        }
        std::mt19937 random(30);
        RecordStart start;
        RecordEnd end;
        const JournalStatus written = journal.value->writeMany([&](Journal& j) {
            for (std::int64_t i = 0; i < RECORD_COUNT; ++i) {
                makeRecord(i, random, start, end);
                const JournalResult<std::int64_t> number = j.beginRecord(start);
                // One in a thousand was never closed: its program was killed.
                if (!number || (i % 1000 != 999 && !j.finishRecord(*number.value, end))) return false;
            }
            return true;
        });
        if (!written) {
            std::fprintf(stderr, "journal_bench: %s\n", written.failure.c_str());
            std::exit(1);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "journal_bench: %lld records made in %.1f s, %.0f MiB\n",
                     static_cast<long long>(RECORD_COUNT), seconds,
                     static_cast<double>(fs::file_size(path_)) / (1024.0 * 1024.0));
    }
    ~BenchJournal()
    {
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    BenchJournal(const BenchJournal&) = delete;
    BenchJournal& operator=(const BenchJournal&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path folder_;
    fs::path path_;
};

const BenchJournal& benchJournal()
{
    static const BenchJournal journal;
    return journal;
}

Journal openForReading()
{
    JournalResult<Journal> journal = Journal::open(benchJournal().path(), JournalAccess::READ);
    if (!journal) {
        std::fprintf(stderr, "journal_bench: %s\n", journal.failure.c_str());
        std::exit(1);
    }
    return std::move(*journal.value);
}

// What `taxiprog-cli journal` does: open the file, take the newest 50.
void OpenAndListLast50(benchmark::State& state)
{
    for (auto _ : state) {
        Journal journal = openForReading();
        const JournalResult<std::vector<JournalRecord>> records = journal.list({}, 50);
        if (!records || records.value->size() != 50) state.SkipWithError("not 50 records");
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(OpenAndListLast50)->Unit(benchmark::kMillisecond);

// The newest 50 of one meter in a hundred: about 5000 records looked at.
void ListLast50OfAMeter(benchmark::State& state)
{
    Journal journal = openForReading();
    RecordFilter filter;
    filter.meter = "park 42";
    for (auto _ : state) {
        const JournalResult<std::vector<JournalRecord>> records = journal.list(filter, 50);
        if (!records || records.value->size() != 50) state.SkipWithError("not 50 records");
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(ListLast50OfAMeter)->Unit(benchmark::kMillisecond);

// The newest 50 writes of the last month.
void ListLast50WritesOfAMonth(benchmark::State& state)
{
    Journal journal = openForReading();
    RecordFilter filter;
    filter.command = RecordCommand::WRITE;
    filter.sinceMs = FIRST_START_MS + (RECORD_COUNT - 86'400) * 30'000;
    for (auto _ : state) {
        const JournalResult<std::vector<JournalRecord>> records = journal.list(filter, 50);
        if (!records || records.value->size() != 50) state.SkipWithError("not 50 records");
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(ListLast50WritesOfAMonth)->Unit(benchmark::kMillisecond);

// What one exchange adds to a program's run: its record opened and closed, each step on the disk
// before it returns (a journal of its own, beside the big one).
void RecordOneExchange(benchmark::State& state)
{
    const fs::path path = benchJournal().path().parent_path() / "journal-one-exchange.sqlite";
    JournalResult<Journal> journal = Journal::open(path, JournalAccess::WRITE);
    if (!journal) {
        state.SkipWithError(journal.failure.c_str());
        return;
    }
    std::mt19937 random(30);
    RecordStart start;
    RecordEnd end;
    std::int64_t i = 0;
    for (auto _ : state) {
        makeRecord(i++, random, start, end);
        const JournalResult<std::int64_t> number = journal.value->beginRecord(start);
        if (!number || !journal.value->finishRecord(*number.value, end)) state.SkipWithError("not recorded");
    }
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(fs::path(path.string() + end));
}
BENCHMARK(RecordOneExchange)->Unit(benchmark::kMillisecond);

// What `taxiprog-cli journal check` does.
void CheckAMillionRecords(benchmark::State& state)
{
    for (auto _ : state) {
        Journal journal = openForReading();
        const JournalResult<ChainCheck> check = journal.check();
        if (!check || !check.value->whole || check.value->records != RECORD_COUNT)
            state.SkipWithError(check ? check.value->problem.c_str() : check.failure.c_str());
        benchmark::DoNotOptimize(check);
    }
}
BENCHMARK(CheckAMillionRecords)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

// The journal is made before any benchmark runs, so that none of them times its making.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchJournal();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
