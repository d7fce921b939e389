#include "cli/meter/console_exchange.h"

#include "cli/common/core_records.h"
#include "link/link_test.h"

namespace taxi::cli {

namespace {

constexpr auto TICK_PERIOD = std::chrono::milliseconds(EXCHANGE_TICK_MS);

void call(const std::function<void()>& f)
{
    if (f) f();
}

// What both windows share: the timer, the ending, the message boxes and the port dialog.
struct ConsoleWindow {
    const ConsoleIo& io;
    TickTimer timer;
    bool ended = false;
    bool portRefused = false;
    std::string caption;
    int position = 0;

    explicit ConsoleWindow(const ConsoleIo& consoleIo) : io(consoleIo), timer(consoleIo.time, TICK_PERIOD) {}

    void showProgress()
    {
        if (io.showProgress) io.showProgress(caption, position);
    }

    WindowHost host()
    {
        WindowHost h;
        // The engine sets the caption, then the bar, at every step: one redraw for both.
        h.setCaption = [this](const std::string& text) { caption = text; };
        h.setProgress = [this](int at) {
            position = at;
            showProgress();
        };
        h.showError = [this](const std::string& text, const std::string&) {
            call(io.clearProgress);
            if (io.showMessage) io.showMessage(text);
        };
        h.runPortDialog = [this] {
            portRefused = true;
            return 0;  // the operator gave up: no dialog on a terminal
        };
        h.endWindow = [this](int) {
            ended = true;
            timer.stop();
        };
        h.pause = [this](int ms) {
            if (io.pause) io.pause(ms);
        };
        h.startTimer = [this] { timer.start(); };
        h.stopTimer = [this] { timer.stop(); };
        h.redrawIndicator = [] {};
        h.setStatusText = [](const std::string&) {};
        return h;
    }

    // One tick after another until the window has ended; Ctrl+C, seen before a tick, runs
    // cancel instead, as the window's Cancel button would. True when it was cancelled.
    bool runTicks(const std::function<void()>& tick, const std::function<void()>& cancel)
    {
        while (!ended && timer.running()) {
            timer.waitForTick();
            if (io.cancelRequested && io.cancelRequested()) {
                cancel();
                return true;
            }
            tick();
        }
        return false;
    }
};

}  // namespace

ExchangeResult runConsoleExchange(ExchangeOperation operation, CoreRecords& records, const ConsoleIo& io)
{
    ConsoleWindow window(io);
    WindowHost host = window.host();
    // The success ending's pause keeps the full bar on screen for a moment; with no bar there
    // is nothing to keep, and a script's run is that much shorter. No frame or tick moves.
    if (!io.showProgress) host.pause = [](int) {};
    Exchange& exchange = records.exchange;
    const MeterRecords meter = records.meterRecords();
    prepareExchange(exchange, operation);
    openExchange(exchange, host);
    window.runTicks([&] { exchangeTick(exchange, meter, host); }, [&] { cancelExchange(exchange, meter, host); });
    call(io.clearProgress);
    return exchange.result;
}

LinkTestEnd runConsoleLinkTest(int cycles, CoreRecords& records, const ConsoleIo& io,
                               const std::function<void(int cycle, bool found)>& onVerdict)
{
    ConsoleWindow window(io);
    WindowHost host = window.host();
    LinkTestEnd end;
    LinkTest& test = records.linkTest;
    const MeterRecords meter = records.meterRecords();
    std::string status;
    const auto showStatus = [&] {
        window.caption =
            "Цикл " + std::to_string(end.verdicts.size() + 1) + " из " + std::to_string(cycles) + ": " + status;
        window.position = static_cast<int>(100 * end.verdicts.size() / static_cast<std::size_t>(cycles));
        window.showProgress();
    };
    host.setStatusText = [&](const std::string& text) {
        status = text;
        if (!text.empty()) showStatus();
    };
    host.redrawIndicator = [&] {
        const bool found = test.meterFound != 0;
        end.verdicts.push_back(found);
        call(io.clearProgress);
        if (onVerdict) onVerdict(static_cast<int>(end.verdicts.size()), found);
    };

    if (!openLinkTest(test, meter, host)) {
        end.portRefused = window.portRefused;
        end.portFailure = test.portFailure;
        call(io.clearProgress);
        return end;
    }
    const auto tick = [&] {
        linkTestTick(test, meter, host);
        // The last verdict is in and its beep sent: end as the Cancel button would.
        if (static_cast<int>(end.verdicts.size()) >= cycles) cancelLinkTest(test, meter, host);
    };
    end.cancelled = window.runTicks(tick, [&] { cancelLinkTest(test, meter, host); });
    call(io.clearProgress);
    return end;
}

}  // namespace taxi::cli
