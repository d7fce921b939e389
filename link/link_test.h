// The link test's cycle: every 77 ticks a read request with the operator's password,
// its verdict on the indicator, then the same request with the substitute password.
#pragma once

#include <string>

#include "link/meter_records.h"
#include "link/window_host.h"

namespace taxi {

inline constexpr const char* LINK_TEST_HELP_TEXT =
    "      Таксометр можно подключать к компьютеру, не выключая питания (поскольку он гальванически "
    "развязан).\n      Зеленый цвет нижнего индикатора означает работоспособность канала "
    "приема-передачи, а при появлении красного цвета убедитесь, что таксометр установлен в режим "
    "показаний.\n      Если индикатор красный, но таксометр издает звуковой сигнал (при условии, что "
    "введен правильный пароль доступа), вероятнее всего проблема в соединительном кабеле";

inline constexpr const char* METER_FOUND_TEXT = "Таксометр нашелся!";
inline constexpr const char* METER_SILENT_TEXT = "Не отвечает :-(";

// The state of one link test, from the window's opening to Cancel.
struct LinkTest {
    int meterFound = 0;     // 1 when the last judged reply was accepted
    int testPhase = 1;      // 1: send with the operator's password; 2: judge, then send the substitute
    int linkTestTicks = 0;  // ticks to wait before the next phase
    // The verdicts since the window opened, and how many found the meter: what the workshop
    // journal keeps of a link test, which always ends with Cancel.
    int verdicts = 0;
    int answered = 0;
    bool portOpened = false;  // the window opened its port: it ran, until Cancel
    // A tick queued before Cancel closed the window must not send again on a closed port.
    bool running = false;
    // Why the last port tried did not open, when the operator gave up choosing one.
    std::string portFailure;
};

// Ticks from the request with the operator's password to its verdict.
int linkTestTicksToVerdict();

// Opening the window: the port (or false when the operator gave up), then the timer.
bool openLinkTest(LinkTest& test, const MeterRecords& records, const WindowHost& window);
void linkTestTick(LinkTest& test, const MeterRecords& records, const WindowHost& window);
// Cancel: the port of records' line closed, the window ended.
void cancelLinkTest(LinkTest& test, const MeterRecords& records, const WindowHost& window);

}  // namespace taxi
