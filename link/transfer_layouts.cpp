// Where the settings block lies in the read reply, and the payloads of the requests that
// write it. Numbers on the line are big-endian; amounts travel as the bits of their fields.
#include "link/transfer_layouts.h"

#include <cstring>

#include "data/device_data.h"
#include "link/request_frame.h"

namespace taxi {

ClockSetting clockSetting;

namespace {

constexpr std::size_t HEADER_LINES_AT = 2;
constexpr std::size_t FIRST_TARIFFS_AT = 126;  // tariffs 1..3
constexpr std::size_t SWITCH_ON_TIMES_AT = 174;
constexpr std::size_t PULSES_AT = 180;
constexpr std::size_t LATER_TARIFFS_AT = 182;  // tariffs 4..9
constexpr std::int32_t LATER_TARIFFS_NEED_MORE_THAN = 202;
constexpr std::size_t TARIFF_BYTES = 16;

constexpr std::uint8_t HEADER_FRAME_LENGTH = 32;
constexpr std::uint8_t TARIFF_FRAME_LENGTH = 28;
constexpr std::uint8_t PASSWORD_FRAME_LENGTH = 13;
constexpr std::uint8_t DATE_FRAME_LENGTH = 11;
constexpr std::uint8_t TIME_FRAME_LENGTH = 10;

std::int32_t readBigEndian32(const std::uint8_t* b) {
    const std::uint32_t bits = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                               (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
    return static_cast<std::int32_t>(bits);  // 2^31 and above read as negative, bit for bit
}

void writeBigEndian32(std::uint8_t* b, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    b[0] = static_cast<std::uint8_t>(bits >> 24);
    b[1] = static_cast<std::uint8_t>(bits >> 16);
    b[2] = static_cast<std::uint8_t>(bits >> 8);
    b[3] = static_cast<std::uint8_t>(bits);
}

TariffRecord readTariff(const std::uint8_t* b) {
    return TariffRecord{readBigEndian32(b), readBigEndian32(b + 4), readBigEndian32(b + 8), readBigEndian32(b + 12)};
}

}  // namespace

void decodeReadReply() {
    resetDeviceData();
    const std::uint8_t* r = reply.buffer.data();
    std::memcpy(deviceData.headerLines, r + HEADER_LINES_AT, sizeof deviceData.headerLines);
    for (int t = 0; t < 3; ++t) deviceData.tariffs[t] = readTariff(r + FIRST_TARIFFS_AT + TARIFF_BYTES * t);
    deviceData.switchOnTimes[0] = r[SWITCH_ON_TIMES_AT] * 100 + r[SWITCH_ON_TIMES_AT + 1];
    deviceData.switchOnTimes[1] = r[SWITCH_ON_TIMES_AT + 2] * 100 + r[SWITCH_ON_TIMES_AT + 3];
    deviceData.pulsesPerKm = r[PULSES_AT] * 256 + r[PULSES_AT + 1];
    if (reply.count > LATER_TARIFFS_NEED_MORE_THAN) {
        for (int t = 3; t < TARIFF_COUNT; ++t)
            deviceData.tariffs[t] = readTariff(r + LATER_TARIFFS_AT + TARIFF_BYTES * (t - 3));
    }
    documentState.fileName = READ_FROM_METER_NAME;
    documentState.modified = false;
}

std::uint8_t headerLineCommand(int i) { return static_cast<std::uint8_t>(WRITE_HEADER_LINE_1 + i); }

std::uint8_t tariffCommand(int i) {
    // The meter takes tariffs 4..9 under codes of their own, not after tariff 3's.
    return static_cast<std::uint8_t>(i < 3 ? WRITE_TARIFF_1 + i : WRITE_TARIFF_4 + (i - 3));
}

std::array<std::uint8_t, 20> tariffPayload(int i) {
    std::array<std::uint8_t, 20> p{};
    const TariffRecord& t = deviceData.tariffs[i];
    writeBigEndian32(&p[0], t.MOV);
    writeBigEndian32(&p[4], t.STOP);
    writeBigEndian32(&p[8], t.SET);
    writeBigEndian32(&p[12], t.ABON);
    writeBigEndian32(&p[16], deviceData.pulsesPerKm);
    if (i < SWITCH_ON_TIME_COUNT) {
        // Tariffs 1 and 2 carry their switch-on time in the two high bytes of the pulse field.
        const std::int32_t time = deviceData.switchOnTimes[i];
        p[16] = static_cast<std::uint8_t>(time / 100);
        p[17] = static_cast<std::uint8_t>(time % 100);
    }
    return p;
}

std::array<std::uint8_t, 5> newPasswordPayload() {
    std::array<std::uint8_t, 5> p{};
    writeBigEndian32(&p[0], static_cast<std::int32_t>(newPassword.value));
    p[4] = newPassword.digitCount;
    return p;
}

void sendHeaderLine(int i) { sendRequest(headerLineCommand(i), HEADER_FRAME_LENGTH, deviceData.headerLines[i], true); }

void sendTariff(int i) {
    const std::array<std::uint8_t, 20> payload = tariffPayload(i);
    sendRequest(tariffCommand(i), TARIFF_FRAME_LENGTH, payload.data(), true);
}

void sendNewPassword(std::uint8_t command) {
    const std::array<std::uint8_t, 5> payload = newPasswordPayload();
    sendRequest(command, PASSWORD_FRAME_LENGTH, payload.data(), true);
}

void sendDate() {
    const std::uint8_t payload[] = {static_cast<std::uint8_t>(clockSetting.wDay),
                                    static_cast<std::uint8_t>(clockSetting.wMonth),
                                    static_cast<std::uint8_t>(clockSetting.wYear)};
    sendRequest(SET_DATE, DATE_FRAME_LENGTH, payload, true);
}

void sendTime() {
    const std::uint8_t payload[] = {static_cast<std::uint8_t>(clockSetting.wHour),
                                    static_cast<std::uint8_t>(clockSetting.wMinute)};
    sendRequest(SET_TIME, TIME_FRAME_LENGTH, payload, true);
}

}  // namespace taxi
