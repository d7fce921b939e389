#include "link/link_test.h"

#include "link/exchange_engine.h"
#include "link/request_frame.h"
#include "link/serial_port.h"

namespace taxi {

namespace {

// 20 ticks for the meter to answer the operator's request, then 55 more after the
// substitute request: one request with the operator's password every 77 ticks.
constexpr int VERDICT_WAIT = 20;
constexpr int CYCLE_REST = 55;
constexpr int BEEP_PAUSE_MS = 20;

void sendWithOperatorPassword(LinkTest& test, const MeterRecords& records, const WindowHost& window)
{
    window.setStatusText("Пробуем...");
    sendRequest(records.line, CommandCode::READ_SETTINGS, FRAME_HEADER_LENGTH, nullptr, records.accessPassword);
    test.linkTestTicks = VERDICT_WAIT;
    test.testPhase = 2;
}

// Any accepted reply shows the meter as found, whatever its code. The substitute request
// that follows makes the meter beep at a wrong password; its own reply is never judged,
// since the next send clears the line first.
void judgeAndBeep(LinkTest& test, const MeterRecords& records, const WindowHost& window)
{
    test.meterFound = collectReply(records.line, records.reply) != 0 ? 1 : 0;
    ++test.verdicts;
    test.answered += test.meterFound;
    window.redrawIndicator();
    window.setStatusText("");
    test.linkTestTicks = CYCLE_REST;
    test.testPhase = 1;
    window.pause(BEEP_PAUSE_MS);
    window.setStatusText("Пищим...");
    sendWithSubstitutePassword(records.line, CommandCode::READ_SETTINGS);
}

}  // namespace

int linkTestTicksToVerdict() { return VERDICT_WAIT + 1; }

bool openLinkTest(LinkTest& test, const MeterRecords& records, const WindowHost& window)
{
    test.running = false;
    test.portFailure.clear();
    test.verdicts = 0;
    test.answered = 0;
    test.portOpened = false;
    if (!openPortOrAsk(records.line, records.portNumber, window, test.portFailure)) return false;
    test.portOpened = true;
    window.startTimer();
    test.linkTestTicks = 0;
    test.meterFound = 0;
    test.testPhase = 1;
    test.running = true;
    return true;
}

void linkTestTick(LinkTest& test, const MeterRecords& records, const WindowHost& window)
{
    if (!test.running) return;
    if (test.linkTestTicks > 0) {
        --test.linkTestTicks;
        return;
    }
    if (test.testPhase == 1)
        sendWithOperatorPassword(test, records, window);
    else
        judgeAndBeep(test, records, window);
}

void cancelLinkTest(LinkTest& test, const MeterRecords& records, const WindowHost& window)
{
    test.running = false;
    window.stopTimer();
    closePort(records.line);
    window.endWindow(0);
}

}  // namespace taxi
