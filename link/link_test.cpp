#include "link/link_test.h"

#include "link/exchange_engine.h"
#include "link/request_frame.h"
#include "link/serial_port.h"

namespace taxi {

int meterFound = 0;
int testPhase = 1;
int linkTestTicks = 0;

namespace {

// 20 ticks for the meter to answer the operator's request, then 55 more after the
// substitute request: one request with the operator's password every 77 ticks.
constexpr int VERDICT_WAIT = 20;
constexpr int CYCLE_REST = 55;
constexpr int BEEP_PAUSE_MS = 20;

// A tick queued before Cancel closed the window must not send again on a closed port.
bool linkTestRunning = false;

void sendWithOperatorPassword(const WindowHost& window)
{
    window.setStatusText("Пробуем...");
    sendRequest(READ_SETTINGS, FRAME_HEADER_LENGTH, nullptr, true);
    linkTestTicks = VERDICT_WAIT;
    testPhase = 2;
}

// Any accepted reply shows the meter as found, whatever its code. The substitute request
// that follows makes the meter beep at a wrong password; its own reply is never judged,
// since the next send clears the line first.
void judgeAndBeep(const WindowHost& window)
{
    meterFound = collectReply() != 0 ? 1 : 0;
    window.redrawIndicator();
    window.setStatusText("");
    linkTestTicks = CYCLE_REST;
    testPhase = 1;
    window.pause(BEEP_PAUSE_MS);
    window.setStatusText("Пищим...");
    sendWithSubstitutePassword(READ_SETTINGS);
}

}  // namespace

bool openLinkTest(const WindowHost& window)
{
    linkTestRunning = false;
    if (!openPortOrAsk(window)) return false;
    window.startTimer();
    linkTestTicks = 0;
    meterFound = 0;
    testPhase = 1;
    linkTestRunning = true;
    return true;
}

void linkTestTick(const WindowHost& window)
{
    if (!linkTestRunning) return;
    if (linkTestTicks > 0) {
        --linkTestTicks;
        return;
    }
    if (testPhase == 1) sendWithOperatorPassword(window);
    else judgeAndBeep(window);
}

void cancelLinkTest(const WindowHost& window)
{
    linkTestRunning = false;
    window.stopTimer();
    closePort();
    window.endWindow(0);
}

}  // namespace taxi
