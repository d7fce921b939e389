// Wall time of a full read and a full write in the real exchange window at the real 55 ms
// tick, against a meter on a pty, as a ratio to the nominal tick count; and the processor
// time the program takes meanwhile, which should be close to nothing while it waits.
//
// Run: build/<dir>/bench/exchange_timing
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "files/settings_file.h"
#include "link/exchange_engine.h"
#include "link/default_serial_backend.h"
#include "link/port_names.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "tests/support/sim_process.h"
#include "ui/exchange_window.h"
#include "ui/process_records.h"

namespace {

using namespace taxi;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The simulator on a pty, reachable as port 1, as through the working file's COM1.
class BenchMeter {
public:
    BenchMeter() : sim_(std::vector<std::string>{})
    {
        const PortNames names{{1, sim_.ptyPath()}};
        line_ = SerialLine{defaultSerialBackend(), [names] { return names; }, std::nullopt};
        portNumber = 1;
        accessPassword = {};
    }
    bool started() const { return sim_.started(); }
    SerialLine& line() { return line_; }

private:
    QTemporaryDir folder_;
    test::SimProcess sim_;
    SerialLine line_;
};

// One exchange: from the window's opening to the tick that ended it, against ticks × 55 ms.
void runExchange(benchmark::State& state, ExchangeOperation operation, int nominalTicks)
{
    int argc = 1;
    char name[] = "exchange_timing";
    char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchMeter meter;
    if (!meter.started()) {
        state.SkipWithError("taxiprog-sim did not start");
        return;
    }

    const double nominalSeconds = nominalTicks * EXCHANGE_TICK_MS / 1000.0;
    double ratioSum = 0, waitCpuShare = 0, wallSum = 0;
    int ticks = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        std::vector<double> tickTimes;
        setExchangeTickObserverForTest([&] { tickTimes.push_back(clock.nsecsElapsed() / 1e9); });
        prepareExchange(exchange, operation);
        const double cpuBefore = processCpuSeconds();
        clock.start();
        const ExchangeEnding ending = runExchangeWindow(nullptr, exchange, processMeterRecords(meter.line())).ending;
        const double wall = clock.nsecsElapsed() / 1e9;
        const double cpu = processCpuSeconds() - cpuBefore;
        setExchangeTickObserverForTest({});
        if (ending != ExchangeEnding::SUCCESS || tickTimes.empty()) {
            state.SkipWithError("the exchange did not succeed");
            break;
        }
        state.SetIterationTime(wall);
        ticks = int(tickTimes.size());
        ratioSum += tickTimes.back() / nominalSeconds;
        wallSum += wall;
        waitCpuShare += cpu / wall;
    }
    const double n = double(state.iterations());
    state.counters["ticks"] = ticks;
    state.counters["nominal_ms"] = nominalSeconds * 1000;
    state.counters["to_last_tick_ratio"] = ratioSum / n;  // the tick that ended it, against nominal
    state.counters["wall_ms"] = wallSum / n * 1000;       // with the last collection and the 50 ms pause
    state.counters["cpu_share"] = waitCpuShare / n;       // processor time over wall time
}

void BM_FullRead(benchmark::State& state) { runExchange(state, ExchangeOperation::READ, 14); }
void BM_FullWrite(benchmark::State& state) { runExchange(state, ExchangeOperation::WRITE, 140); }

BENCHMARK(BM_FullRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FullWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
