// A meter on an in-memory line, a recording window, and a driver that delivers timer
// ticks one by one, so every tick number is a plain assertion.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/device_data.h"
#include "link/exchange_engine.h"
#include "link/link_test.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "link/transfer_layouts.h"
#include "tests/link/recording_host.h"
#include "tests/support/fixtures.h"
#include "tests/support/memory_line.h"
#include "tests/support/own_records.h"

namespace taxi {

// Endings by name in failure reports.
inline void PrintTo(ExchangeEnding ending, std::ostream* out)
{
    static const char* const names[] = {"SUCCESS",           "NO_ANSWER",         "PORT_REFUSED", "PORT_LOST",
                                        "WRONG_PASSWORD",    "SHIFT_OPEN",        "REFUSED",      "BAD_DATA",
                                        "UNEXPECTED_ANSWER", "TARIFFS_NOT_TAKEN", "CANCELLED"};
    *out << names[static_cast<int>(ending)];
}

}  // namespace taxi

namespace taxi::test {

// How the meter answers the nth request (from 0) with a given command; empty is silence.
using MeterScript = std::function<Bytes(std::uint8_t command, int nth)>;

inline Bytes silence() { return {}; }

// The answer a meter that takes everything gives.
inline Bytes goodAnswer(std::uint8_t command)
{
    switch (command) {
    case CommandCode::READ_SETTINGS: return readReplyFixture();
    case CommandCode::SET_DATE: return replyWithCode(ReplyCode::DATE_ACCEPTED);
    case CommandCode::SET_TIME: return replyWithCode(ReplyCode::TIME_ACCEPTED);
    default: return replyWithCode(0x01);
    }
}

inline MeterScript noMeter()
{
    return [](std::uint8_t, int) { return silence(); };
}
inline MeterScript goodMeter()
{
    return [](std::uint8_t command, int) { return goodAnswer(command); };
}

// Every request answered well except `command`, which gets `answer` for its first
// `times` requests (every request when times is negative).
inline MeterScript except(std::uint8_t command, Bytes answer, int times = -1)
{
    return [=](std::uint8_t asked, int nth) {
        if (asked == command && (times < 0 || nth < times)) return answer;
        return goodAnswer(asked);
    };
}

inline std::string captionFor(int attemptsLeft) { return "Идет обмен... (" + std::to_string(attemptsLeft) + ")"; }

inline const ErrorBox NO_ANSWER{"Нет ответа от таксометра", "Ошибка связи"};
// "No answer" after misses that were answers failing the checks: how they failed, as its second line.
inline ErrorBox garbled(const std::string& how)
{
    return {"Нет ответа от таксометра\nОтветы искажены: " + how, "Ошибка связи"};
}
inline const ErrorBox REFUSED{"Таксометр отказал\nВероятная причина — неверный пароль доступа", "Ошибка"};
inline const ErrorBox SHIFT_IS_OPEN{"Смена не закрыта\nПрограммирование запрещено", "Ошибка"};
inline const ErrorBox BAD_DATA{"Неверные данные", "Ошибка"};
inline const ErrorBox PORT_FAILS{"Порт не открывается :-(", "Жалко, но проблемы"};

// The commands of a full write, in order: five header lines, then nine tariffs.
inline std::vector<std::uint8_t> writeCommands()
{
    return {0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25};
}

class EngineTest : public ::testing::Test, protected OwnRecords {
protected:
    EngineTest()
    {
        accessPassword = {4321, 4};
        newPassword = {777, 3};
        serialLine.backend = line.backend();
    }

    void SetUp() override
    {
        clockSetting.wDay = 5;
        clockSetting.wMonth = 3;
        clockSetting.wYear = 9;
        clockSetting.wHour = 22;
        clockSetting.wMinute = 30;
        line.meter = [this](const Bytes& frame) {
            const std::uint8_t command = frame.size() > 1 ? frame[1] : 0;
            return script(command, asked[command]++);
        };
    }

    void TearDown() override { closePort(serialLine); }

    // Opens the exchange window for operation and delivers ticks until it ends (then a few
    // more, which must do nothing) or until maxTicks.
    void runExchange(ExchangeOperation operation, int maxTicks = 1000)
    {
        prepareExchange(exchange, operation);
        openExchange(exchange, host);
        ticks(maxTicks, true);
    }

    // Delivers n ticks; with stopAtEnd, stops a few ticks after the window has ended.
    void ticks(int n, bool stopAtEnd = false)
    {
        for (int i = 0; i < n; ++i) {
            rec.tick = ++tickCount;
            exchangeTick(exchange, records, host);
            if (stopAtEnd && rec.ended() && tickCount >= rec.endTick + LATE_TICKS) return;
        }
    }

    std::vector<std::uint8_t> sentCommands() const
    {
        std::vector<std::uint8_t> commands;
        for (const WrittenFrame& w : line.writes) commands.push_back(w.command());
        return commands;
    }

    static constexpr int LATE_TICKS = 3;

    Exchange exchange;
    LinkTest linkTest;

    MemoryLine line;
    MeterScript script = goodMeter();
    std::map<std::uint8_t, int> asked;
    RecordingHost rec = recordingInto(portNumber);
    WindowHost host = rec.host();
    int tickCount = 0;
};

}  // namespace taxi::test
