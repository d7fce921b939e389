// The meter's side of every request: check the password and the shift, then store what a
// write carries or lay out the block for a read.
#include "sim/meter_model.h"

#include <cstring>
#include <string>

#include "data/code_pages.h"

namespace taxi::sim {

namespace {

constexpr std::size_t PAYLOAD_AT = 7;

std::uint32_t bigEndian32(const std::uint8_t* b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

void putBigEndian32(std::uint8_t* b, std::uint32_t v) {
    b[0] = static_cast<std::uint8_t>(v >> 24);
    b[1] = static_cast<std::uint8_t>(v >> 16);
    b[2] = static_cast<std::uint8_t>(v >> 8);
    b[3] = static_cast<std::uint8_t>(v);
}

AccessPassword framePassword(const Bytes& frame) { return {bigEndian32(&frame[2]), frame[6]}; }

bool samePassword(const AccessPassword& a, const AccessPassword& b) {
    return a.value == b.value && a.digitCount == b.digitCount;
}

// Tariff index 0..8 of a write command, or -1.
int tariffIndex(std::uint8_t command) {
    if (command >= WRITE_TARIFF_1 && command < WRITE_TARIFF_1 + 3) return command - WRITE_TARIFF_1;
    if (command >= WRITE_TARIFF_4 && command < WRITE_TARIFF_4 + 6) return 3 + command - WRITE_TARIFF_4;
    return -1;
}

int headerLineIndex(std::uint8_t command) {
    return command >= WRITE_HEADER_LINE_1 && command < WRITE_HEADER_LINE_1 + HEADER_LINE_COUNT
               ? command - WRITE_HEADER_LINE_1
               : -1;
}

void storeTariff(DeviceData& block, int t, const std::uint8_t* p) {
    TariffRecord& r = block.tariffs[t];
    r.MOV = static_cast<std::int32_t>(bigEndian32(p));
    r.STOP = static_cast<std::int32_t>(bigEndian32(p + 4));
    r.SET = static_cast<std::int32_t>(bigEndian32(p + 8));
    r.ABON = static_cast<std::int32_t>(bigEndian32(p + 12));
    if (t < SWITCH_ON_TIME_COUNT) {
        block.switchOnTimes[t] = p[16] * 100 + p[17];
        block.pulsesPerKm = p[18] * 256 + p[19];
    } else {
        block.pulsesPerKm = static_cast<std::int32_t>(bigEndian32(p + 16));
    }
}

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool validDate(int day, int month, int twoDigitYear) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (twoDigitYear > 99 || month < 1 || month > 12 || day < 1) return false;
    const int last = days[month - 1] + (month == 2 && isLeapYear(2000 + twoDigitYear) ? 1 : 0);
    return day <= last;
}

Bytes answerWrite(MeterState& state, const Bytes& frame) {
    const std::uint8_t command = frame[1];
    const std::uint8_t* p = &frame[PAYLOAD_AT];
    if (const int line = headerLineIndex(command); line >= 0) {
        std::memcpy(state.block.headerLines[line], p, HEADER_LINE_LENGTH);
    } else if (const int t = tariffIndex(command); t >= 0) {
        storeTariff(state.block, t, p);
    } else {
        const AccessPassword fresh{bigEndian32(p), p[4]};
        if (command == SET_TAXIMETER_PASSWORD) state.taximeterPassword = fresh;
        if (command == SET_SHIFT_PASSWORD) state.shiftPassword = fresh;
        if (command == SET_ADMIN_PASSWORD) state.adminPassword = fresh;
    }
    return codeReply(WRITE_ACCEPTED);
}

Bytes answerDate(MeterState& state, const Bytes& frame) {
    const int day = frame[PAYLOAD_AT];
    const int month = frame[PAYLOAD_AT + 1];
    const int year = frame[PAYLOAD_AT + 2];
    if (!validDate(day, month, year)) return codeReply(INVALID_DATA);
    state.clock.day = day;
    state.clock.month = month;
    state.clock.year = year;
    return codeReply(DATE_ACCEPTED);
}

Bytes answerTime(MeterState& state, const Bytes& frame) {
    const int hour = frame[PAYLOAD_AT];
    const int minute = frame[PAYLOAD_AT + 1];
    if (hour > 23 || minute > 59) return codeReply(INVALID_DATA);
    state.clock.hour = hour;
    state.clock.minute = minute;
    return codeReply(TIME_ACCEPTED);
}

}  // namespace

DeviceData recognisableBlock() {
    DeviceData block{};
    const char* lines[HEADER_LINE_COUNT] = {"ИМИТАТОР ТАКСОМЕТРА", "taxiprog-sim", "СТРОКА 3", "СТРОКА 4",
                                            "СТРОКА 5"};
    for (int i = 0; i < HEADER_LINE_COUNT; ++i) {
        std::memset(block.headerLines[i], ' ', HEADER_LINE_LENGTH);
        const std::string oem = utf8ToOem(lines[i]);
        std::memcpy(block.headerLines[i], oem.data(), std::min<std::size_t>(oem.size(), HEADER_LINE_LENGTH));
    }
    for (int t = 0; t < TARIFF_COUNT; ++t) {
        const std::int32_t base = (t + 1) * 1000;
        block.tariffs[t] = {base + 100, base + 200, base + 300, base + 400};
    }
    block.switchOnTimes[0] = 600;
    block.switchOnTimes[1] = 2200;
    block.pulsesPerKm = 1000;
    return block;
}

std::optional<std::uint8_t> requestLength(std::uint8_t command) {
    if (command == READ_SETTINGS) return 8;
    if (headerLineIndex(command) >= 0) return 32;
    if (tariffIndex(command) >= 0) return 28;
    if (command == SET_TIME) return 10;
    if (command == SET_DATE) return 11;
    if (command == SET_ADMIN_PASSWORD || command == SET_TAXIMETER_PASSWORD || command == SET_SHIFT_PASSWORD)
        return 13;
    return std::nullopt;
}

Bytes codeReply(std::uint8_t code) {
    Bytes r{3, code, 0};
    r[2] = frameChecksum(r.data(), 2);
    return r;
}

Bytes readReply(const DeviceData& block) {
    Bytes r(READ_REPLY_LENGTH, 0);
    r[0] = static_cast<std::uint8_t>(READ_REPLY_LENGTH);  // the low byte: 279 does not fit in one
    r[1] = SETTINGS_FOLLOW;
    std::memcpy(&r[2], block.headerLines, sizeof block.headerLines);
    for (int t = 0; t < TARIFF_COUNT; ++t) {
        std::uint8_t* at = &r[t < 3 ? 126 + 16 * t : 182 + 16 * (t - 3)];
        const TariffRecord& rec = block.tariffs[t];
        putBigEndian32(at, static_cast<std::uint32_t>(rec.MOV));
        putBigEndian32(at + 4, static_cast<std::uint32_t>(rec.STOP));
        putBigEndian32(at + 8, static_cast<std::uint32_t>(rec.SET));
        putBigEndian32(at + 12, static_cast<std::uint32_t>(rec.ABON));
    }
    for (int i = 0; i < SWITCH_ON_TIME_COUNT; ++i) {
        r[174 + 2 * i] = static_cast<std::uint8_t>(block.switchOnTimes[i] / 100);
        r[175 + 2 * i] = static_cast<std::uint8_t>(block.switchOnTimes[i] % 100);
    }
    r[180] = static_cast<std::uint8_t>(block.pulsesPerKm >> 8);
    r[181] = static_cast<std::uint8_t>(block.pulsesPerKm);
    r[READ_REPLY_LENGTH - 1] = frameChecksum(r.data(), READ_REPLY_LENGTH - 1);
    return r;
}

std::optional<Bytes> answerRequest(MeterState& state, const Bytes& frame) {
    const std::uint8_t command = frame[1];
    if (!requestLength(command)) return std::nullopt;
    // An open shift forbids everything, before the password is even looked at.
    if (state.shiftOpen) return codeReply(SHIFT_OPEN);
    if (!samePassword(framePassword(frame), state.taximeterPassword)) {
        ++state.beeps;
        return codeReply(INVALID_DATA);
    }
    if (command == READ_SETTINGS) return readReply(state.block);
    if (command == SET_DATE) return answerDate(state, frame);
    if (command == SET_TIME) return answerTime(state, frame);
    return answerWrite(state, frame);
}

}  // namespace taxi::sim
