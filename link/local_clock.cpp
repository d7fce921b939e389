// The local clock read through the C library, the same on every system the programs run on.
#include "link/local_clock.h"

#include <chrono>
#include <ctime>

namespace taxi {

ClockSetting localClockNow()
{
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    ClockSetting clock;
    clock.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
    clock.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
    clock.wDayOfWeek = static_cast<std::uint16_t>(local.tm_wday);  // Sunday is 0
    clock.wDay = static_cast<std::uint16_t>(local.tm_mday);
    clock.wHour = static_cast<std::uint16_t>(local.tm_hour);
    clock.wMinute = static_cast<std::uint16_t>(local.tm_min);
    clock.wSecond = static_cast<std::uint16_t>(local.tm_sec);
    clock.wMilliseconds =
        static_cast<std::uint16_t>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return clock;
}

ClockSetting localClockTwoDigitYear()
{
    ClockSetting clock = localClockNow();
    clock.wYear %= 100;
    return clock;
}

}  // namespace taxi
