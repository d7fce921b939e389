// The meter's side of every request: check the password and the shift, then store what a
// write carries or lay out the block for a read.
#include "sim/meter_model.h"

#include <cstring>
#include <string>

#include "data/code_pages.h"
#include "link/transfer_layouts.h"

namespace taxi::sim {

namespace {

const std::uint8_t* payloadOf(const Bytes& frame) { return &frame[FRAME_PAYLOAD_AT]; }

// Both fields must agree: the same value with another digit count is a different password.
bool samePassword(const AccessPassword& a, const AccessPassword& b)
{
    return a.value == b.value && a.digitCount == b.digitCount;
}

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month is checked before it indexes the table. The two-digit year counts from 2000, so 29
// February passes for year 24 and for year 0 (2000 divides by 400), but not for year 23.
bool validDate(int day, int month, int twoDigitYear)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (twoDigitYear > 99 || month < 1 || month > 12 || day < 1) return false;
    const int last = days[month - 1] + (month == 2 && isLeapYear(2000 + twoDigitYear) ? 1 : 0);
    return day <= last;
}

// Reached only after the password check, for known commands other than the read, the date and the
// time. No length is checked here: the frame must be as long as its command requires, or the
// payload would be read past its end.
Bytes answerWrite(MeterState& state, const Bytes& frame)
{
    const std::uint8_t command = frame[1];
    const std::uint8_t* p = payloadOf(frame);
    // The condition tests whether an index is present, not its value, so index 0 takes this branch
    // as well.
    if (const std::optional<int> line = headerLineOfCommand(command)) {
        std::memcpy(state.block.headerLines[*line], p, HEADER_LINE_LENGTH);
    } else if (const std::optional<int> t = tariffOfCommand(command)) {
        storeTariffPayload(state.block, *t, p);
    } else {
        const AccessPassword fresh = newPasswordFromPayload(p);
        // The request itself was checked against the old password; the new one applies from the
        // next request on.
        if (command == CommandCode::SET_TAXIMETER_PASSWORD) state.taximeterPassword = fresh;
        if (command == CommandCode::SET_SHIFT_PASSWORD) state.shiftPassword = fresh;
        if (command == CommandCode::SET_ADMIN_PASSWORD) state.adminPassword = fresh;
    }
    return codeReply(WRITE_ACCEPTED);
}

// Checks before storing, so a refused date leaves the clock as it was; the hour and minute are not
// touched either way.
Bytes answerDate(MeterState& state, const Bytes& frame)
{
    const ClockSetting date = clockFromDatePayload(payloadOf(frame));
    if (!validDate(date.wDay, date.wMonth, date.wYear)) return codeReply(ReplyCode::INVALID_DATA);
    state.clock.day = date.wDay;
    state.clock.month = date.wMonth;
    state.clock.year = date.wYear;
    return codeReply(ReplyCode::DATE_ACCEPTED);
}

Bytes answerTime(MeterState& state, const Bytes& frame)
{
    const ClockSetting time = clockFromTimePayload(payloadOf(frame));
    if (time.wHour > 23 || time.wMinute > 59) return codeReply(ReplyCode::INVALID_DATA);
    state.clock.hour = time.wHour;
    state.clock.minute = time.wMinute;
    return codeReply(ReplyCode::TIME_ACCEPTED);
}

}  // namespace

DeviceData recognisableBlock()
{
    DeviceData block{};
    const char* lines[HEADER_LINE_COUNT] = {"ИМИТАТОР ТАКСОМЕТРА", "taxiprog-sim", "СТРОКА 3", "СТРОКА 4", "СТРОКА 5"};
    for (int i = 0; i < HEADER_LINE_COUNT; ++i) {
        const std::string oem = utf8ToOem(lines[i]);
        storeHeaderLine(block, i, oem.data(), oem.size());
    }
    for (int t = 0; t < TARIFF_COUNT; ++t) {
        // t counts from 0 here: the first tariff gets base 1000 and the amounts 1100 to 1400.
        const std::int32_t base = (t + 1) * 1000;
        block.tariffs[t] = {base + 100, base + 200, base + 300, base + 400};
    }
    // Written as hours times 100 plus minutes, so 2200 is 22:00.
    block.switchOnTimes[0] = 600;
    block.switchOnTimes[1] = 2200;
    block.pulsesPerKm = 1000;
    return block;
}

Bytes codeReply(std::uint8_t code)
{
    Bytes r{3, code, 0};
    // For code 0x91 the first two bytes sum to 0x94, so the checksum is 0x6C, which brings the
    // total to 0x100.
    r[2] = frameChecksum(r.data(), 2);
    return r;
}

Bytes readReply(const DeviceData& block)
{
    Bytes r(READ_REPLY_LENGTH, 0);
    // 279 is 0x117, so this byte holds 0x17 (23) and a reader cannot take the full length from it.
    r[0] = static_cast<std::uint8_t>(READ_REPLY_LENGTH);  // the low byte: 279 does not fit in one
    r[1] = ReplyCode::SETTINGS_FOLLOW;
    encodeReadReply(block, r.data());
    // Comes last because it covers every byte before it.
    r[READ_REPLY_LENGTH - 1] = frameChecksum(r.data(), READ_REPLY_LENGTH - 1);
    return r;
}

// The order of the checks decides the answer. An unknown command is dropped first, so it stays
// unanswered even during an open shift, and a request refused for the shift adds no beep. A wrong
// password gets the same code as an invalid date or time; only beeps tells them apart.
std::optional<Bytes> answerRequest(MeterState& state, const Bytes& frame)
{
    const std::uint8_t command = frame[1];
    if (!requestFrameLength(command)) return std::nullopt;
    // An open shift forbids everything, before the password is even looked at.
    if (state.shiftOpen) return codeReply(ReplyCode::SHIFT_OPEN);
    if (!samePassword(framePassword(frame.data()), state.taximeterPassword)) {
        ++state.beeps;
        return codeReply(ReplyCode::INVALID_DATA);
    }
    if (command == CommandCode::READ_SETTINGS) return readReply(state.block);
    if (command == CommandCode::SET_DATE) return answerDate(state, frame);
    if (command == CommandCode::SET_TIME) return answerTime(state, frame);
    return answerWrite(state, frame);
}

}  // namespace taxi::sim
