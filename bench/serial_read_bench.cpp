// How long a read of the platform's serial line takes on a pty: with nothing waiting it must come back
// within about a millisecond, since the reply collection ends on the first empty read and
// the exchange steps run inside the window's timer.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

#include "link/default_serial_backend.h"

namespace {

// A pty whose far side the benchmark holds; the line opens the near side.
struct PtyLine {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    taxi::SerialBackend backend = taxi::defaultSerialBackend();
    bool open = false;

    PtyLine()
    {
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        open = backend.open(ptsname(master));
    }
    ~PtyLine()
    {
        backend.close();
        if (master >= 0) close(master);
    }
};

void ReadWithNothingWaiting(benchmark::State& state)
{
    PtyLine line;
    if (!line.open) {
        state.SkipWithError("no pty");
        return;
    }
    std::uint8_t buffer[1000];
    for (auto _ : state) benchmark::DoNotOptimize(line.backend.read(buffer, sizeof buffer));
}
BENCHMARK(ReadWithNothingWaiting)->Unit(benchmark::kMicrosecond);

// The read that finds a reply already there, as the first read of a collection does.
void ReadWithReplyWaiting(benchmark::State& state)
{
    PtyLine line;
    if (!line.open) {
        state.SkipWithError("no pty");
        return;
    }
    std::uint8_t reply[279] = {};
    std::uint8_t buffer[1000];
    for (auto _ : state) {
        state.PauseTiming();
        if (write(line.master, reply, sizeof reply) != static_cast<ssize_t>(sizeof reply)) state.SkipWithError("write");
        usleep(200);
        state.ResumeTiming();
        std::size_t got = 0;
        while (got < sizeof reply) got += line.backend.read(buffer + got, sizeof buffer - got).count;
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(ReadWithReplyWaiting)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
