// Where the settings block lies in the read reply, and the payloads of the requests that
// write it. Numbers on the line are big-endian; amounts travel as the bits of their fields.
#include "link/transfer_layouts.h"

#include <cstring>

#include "data/block_fields.h"
#include "data/device_data.h"
#include "link/meter_command_table.h"

namespace taxi {

namespace {

constexpr std::size_t HEADER_LINES_AT = 2;
// Three tariffs of 16 bytes fill 126..173, so the switch-on times follow at 174 without a gap. The
// later tariffs lie apart from these, after the pulse count.
constexpr std::size_t FIRST_TARIFFS_AT = 126;  // tariffs 1..3
constexpr std::size_t SWITCH_ON_TIMES_AT = 174;
constexpr std::size_t PULSES_AT = 180;
constexpr std::size_t LATER_TARIFFS_AT = 182;  // tariffs 4..9
// A reply of 202 bytes or fewer is taken as one without tariffs 4..9, even though tariff 4's bytes
// would already fit in 199.
constexpr std::int32_t LATER_TARIFFS_NEED_MORE_THAN = 202;
constexpr std::size_t TARIFF_BYTES = 16;
// Ties the 16-byte stride to the amounts table: the last amount is four bytes wide and must end
// exactly where the next tariff begins.
static_assert(TARIFF_AMOUNTS.back().layoutOffset + 4 == TARIFF_BYTES);
constexpr int FIRST_TARIFF_COUNT = 3;
// Six later tariffs from 182 end at 182 + 96 = 278, which is where a full reply's checksum stands.
static_assert(LATER_TARIFFS_AT + TARIFF_BYTES * (TARIFF_COUNT - FIRST_TARIFF_COUNT) == READ_REPLY_LAYOUT_LENGTH);
constexpr std::size_t PULSES_BYTES = 2;
// The shortest reply that holds every field up to the pulse count, and its checksum after them.
constexpr std::int32_t FIRST_FIELDS_NEED = static_cast<std::int32_t>(PULSES_AT + PULSES_BYTES) + 1;  // 183
constexpr std::int32_t ALL_FIELDS_NEED = static_cast<std::int32_t>(READ_REPLY_LAYOUT_LENGTH) + 1;    // 279

constexpr std::size_t TARIFF_PULSES_AT = 16;  // in a tariff's payload, after its four amounts

constexpr std::uint8_t READ_FRAME_LENGTH = FRAME_HEADER_LENGTH;
// Each frame that carries a payload is 8 bytes longer than it: 28 for a tariff's 20, 11 for a
// date's 3, 10 for a time's 2. A payload that changes size needs its frame length changed too.
constexpr std::uint8_t HEADER_FRAME_LENGTH = 32;
constexpr std::uint8_t TARIFF_FRAME_LENGTH = 28;
constexpr std::uint8_t PASSWORD_FRAME_LENGTH = 13;
constexpr std::uint8_t DATE_FRAME_LENGTH = 11;
constexpr std::uint8_t TIME_FRAME_LENGTH = 10;

std::int32_t readSigned32(const std::uint8_t* b)
{
    return static_cast<std::int32_t>(readBigEndian32(b));  // 2^31 and above read as negative, bit for bit
}

// The cast to unsigned keeps the bit pattern, so -1 travels as FF FF FF FF and readSigned32 gives
// -1 back.
void writeSigned32(std::uint8_t* b, std::int32_t value) { writeBigEndian32(b, static_cast<std::uint32_t>(value)); }

// A switch-on time, hours * 100 + minutes, travels as two bytes: the hours, then the minutes.
std::int32_t readSwitchOnTime(const std::uint8_t* b) { return b[0] * 100 + b[1]; }

// 630 becomes the bytes 6 and 30, which readSwitchOnTime joins again as 6 * 100 + 30.
void writeSwitchOnTime(std::uint8_t* b, std::int32_t time)
{
    b[0] = static_cast<std::uint8_t>(time / 100);
    b[1] = static_cast<std::uint8_t>(time % 100);
}

// The pulse count where it travels in two bytes, big-endian: in the read reply, and beside the
// switch-on time of tariffs 1 and 2.
std::int32_t readPulses16(const std::uint8_t* b) { return b[0] * 256 + b[1]; }

// Only the low 16 bits travel: 1000 goes out as 03 E8, and 65535 is the largest count this form
// can hold.
void writePulses16(std::uint8_t* b, std::int32_t pulses)
{
    b[0] = static_cast<std::uint8_t>(pulses >> 8);
    b[1] = static_cast<std::uint8_t>(pulses);
}

TariffRecord readTariff(const std::uint8_t* b)
{
    TariffRecord t{};
    // The table pairs each amount's member with its offset. writeTariff walks the same table, so
    // the two directions cannot disagree on the order of the amounts.
    for (const TariffAmount& amount : TARIFF_AMOUNTS) t.*amount.field = readSigned32(b + amount.layoutOffset);
    return t;
}

void writeTariff(std::uint8_t* b, const TariffRecord& t)
{
    for (const TariffAmount& amount : TARIFF_AMOUNTS) writeSigned32(b + amount.layoutOffset, t.*amount.field);
}

// Takes the tariff's index from 0 and bridges the gap between the two groups: index 2 lies at 158,
// index 3 at 182, index 8 at 262.
std::size_t tariffAt(int t)
{
    return t < FIRST_TARIFF_COUNT ? FIRST_TARIFFS_AT + TARIFF_BYTES * static_cast<std::size_t>(t)
                                  : LATER_TARIFFS_AT + TARIFF_BYTES * static_cast<std::size_t>(t - FIRST_TARIFF_COUNT);
}

std::array<std::uint8_t, PASSWORD_BYTES> newPasswordPayload(const AccessPassword& newPassword)
{
    std::array<std::uint8_t, PASSWORD_BYTES> p{};
    writePasswordBytes(p.data(), newPassword);
    return p;
}

// The year must already be two-digit, as each value is cut to one byte: 22 December 2026 travels
// as 22, 12, 26.
std::array<std::uint8_t, 3> datePayload(const ClockSetting& clock)
{
    return {static_cast<std::uint8_t>(clock.wDay), static_cast<std::uint8_t>(clock.wMonth),
            static_cast<std::uint8_t>(clock.wYear)};
}

std::array<std::uint8_t, 2> timePayload(const ClockSetting& clock)
{
    return {static_cast<std::uint8_t>(clock.wHour), static_cast<std::uint8_t>(clock.wMinute)};
}

}  // namespace

bool isPasswordCommand(std::uint8_t command)
{
    // The lookup gives null for a command the table does not have, and such a command counts as
    // carrying no password.
    const MeterCommandRow* row = meterCommandSending(command);
    return row && row->carries == Carried::NEW_PASSWORD;
}

bool answerHoldsItsFields(AnswerHolds holds, std::int32_t count)
{
    switch (holds) {
    case AnswerHolds::CODE_ONLY: return true;
    case AnswerHolds::BLOCK: return readReplyHoldsItsFields(count);
    case AnswerHolds::NUMBER: return count >= NUMBER_ANSWER_LENGTH;
    }
    return true;
}

// Reads positions 2..5 without looking at the count, so the caller must first have the answer pass
// answerHoldsItsFields as a NUMBER.
std::uint32_t answerNumber(const Reply& reply) { return readBigEndian32(&reply.buffer[2]); }

std::array<std::uint8_t, NUMBER_ANSWER_LENGTH> numberAnswer(std::uint8_t code, std::uint32_t number)
{
    std::array<std::uint8_t, NUMBER_ANSWER_LENGTH> answer{NUMBER_ANSWER_LENGTH, code};
    writeBigEndian32(&answer[2], number);
    // The checksum covers the six bytes before it, so it has to be computed after the number is in
    // place. Number 1000 gives 07, the code, 00 00 03 E8, then the checksum.
    answer[NUMBER_ANSWER_LENGTH - 1] = frameChecksum(answer.data(), NUMBER_ANSWER_LENGTH - 1);
    return answer;
}

bool readReplyHoldsItsFields(std::int32_t count)
{
    if (count < FIRST_FIELDS_NEED) return false;
    // Accepts 183..202 and 279 upwards. A count of 203..278 promises the later tariffs but ends
    // before the last of them and its checksum, so it is refused.
    return count <= LATER_TARIFFS_NEED_MORE_THAN || count >= ALL_FIELDS_NEED;
}

void decodeReadReplyBlock(const Reply& reply, DeviceData& block)
{
    // The reset comes first because the steps below skip each field the reply does not hold;
    // without it, values of the previous block would remain there.
    resetDeviceData(block);
    const std::uint8_t* r = reply.buffer.data();
    // The last byte collected is the checksum: a field is taken only when it ends before it.
    const auto held = [&reply](std::size_t at, std::size_t width) {
        // The count is tested before the cast, since a negative one would turn into a huge size.
        // For the pulse count, 180 + 2 < 183 holds, but with 182 bytes position 181 is the
        // checksum and the field is left out.
        return reply.count > 0 && at + width < static_cast<std::size_t>(reply.count);
    };
    for (int i = 0; i < HEADER_LINE_COUNT; ++i) {
        const std::size_t at = HEADER_LINES_AT + HEADER_LINE_LENGTH * static_cast<std::size_t>(i);
        if (held(at, HEADER_LINE_LENGTH)) std::memcpy(block.headerLines[i], r + at, HEADER_LINE_LENGTH);
    }
    // Needed beside held: with 199..202 bytes tariff 4 alone would pass that test, and the block
    // would get one later tariff without the other five.
    const bool laterTariffs = reply.count > LATER_TARIFFS_NEED_MORE_THAN;
    for (int t = 0; t < TARIFF_COUNT; ++t)
        if ((t < FIRST_TARIFF_COUNT || laterTariffs) && held(tariffAt(t), TARIFF_BYTES))
            block.tariffs[t] = readTariff(r + tariffAt(t));
    for (int i = 0; i < SWITCH_ON_TIME_COUNT; ++i) {
        const std::size_t at = SWITCH_ON_TIMES_AT + 2 * static_cast<std::size_t>(i);
        if (held(at, 2)) block.switchOnTimes[i] = readSwitchOnTime(r + at);
    }
    if (held(PULSES_AT, PULSES_BYTES)) block.pulsesPerKm = readPulses16(r + PULSES_AT);
}

void decodeReadReply(const Reply& reply, DeviceData& block, DocumentState& document)
{
    decodeReadReplyBlock(reply, block);
    document.fileName = READ_FROM_METER_NAME;
    document.modified = false;
}

void encodeReadReply(const DeviceData& block, std::uint8_t* r)
{
    // Copies the header lines in one piece, which matches the decoder's line-by-line steps because
    // they lie back to back. Positions 0 and 1 and the checksum are not written here and remain
    // the caller's to fill.
    std::memcpy(r + HEADER_LINES_AT, block.headerLines, sizeof block.headerLines);
    for (int t = 0; t < TARIFF_COUNT; ++t) writeTariff(r + tariffAt(t), block.tariffs[t]);
    for (int i = 0; i < SWITCH_ON_TIME_COUNT; ++i)
        writeSwitchOnTime(r + SWITCH_ON_TIMES_AT + 2 * i, block.switchOnTimes[i]);
    writePulses16(r + PULSES_AT, block.pulsesPerKm);
}

std::uint8_t headerLineCommand(int i) { return static_cast<std::uint8_t>(CommandCode::WRITE_HEADER_LINE_1 + i); }

// Index 2 gives 0x69, index 3 jumps to 0x20, and index 8 gives 0x25. tariffOfCommand undoes this
// mapping and must change along with it.
std::uint8_t tariffCommand(int i)
{
    // The meter takes tariffs 4..9 under codes of their own, not after tariff 3's.
    return static_cast<std::uint8_t>(i < FIRST_TARIFF_COUNT ? CommandCode::WRITE_TARIFF_1 + i
                                                            : CommandCode::WRITE_TARIFF_4 + (i - FIRST_TARIFF_COUNT));
}

std::optional<int> headerLineOfCommand(std::uint8_t command)
{
    if (command >= CommandCode::WRITE_HEADER_LINE_1 && command < CommandCode::WRITE_HEADER_LINE_1 + HEADER_LINE_COUNT)
        return command - CommandCode::WRITE_HEADER_LINE_1;
    return std::nullopt;
}

std::optional<int> tariffOfCommand(std::uint8_t command)
{
    if (command >= CommandCode::WRITE_TARIFF_1 && command < CommandCode::WRITE_TARIFF_1 + FIRST_TARIFF_COUNT)
        return command - CommandCode::WRITE_TARIFF_1;
    // The second range continues the numbering at index 3, so 0x25 gives 3 + 5 = 8.
    if (command >= CommandCode::WRITE_TARIFF_4 &&
        command < CommandCode::WRITE_TARIFF_4 + (TARIFF_COUNT - FIRST_TARIFF_COUNT))
        return FIRST_TARIFF_COUNT + command - CommandCode::WRITE_TARIFF_4;
    return std::nullopt;
}

std::optional<std::uint8_t> requestFrameLength(std::uint8_t command)
{
    if (command == CommandCode::READ_SETTINGS) return READ_FRAME_LENGTH;
    if (headerLineOfCommand(command)) return HEADER_FRAME_LENGTH;
    if (tariffOfCommand(command)) return TARIFF_FRAME_LENGTH;
    if (command == CommandCode::SET_TIME) return TIME_FRAME_LENGTH;
    if (command == CommandCode::SET_DATE) return DATE_FRAME_LENGTH;
    // The single requests: with a new password, or with the access password alone.
    if (isPasswordCommand(command)) return PASSWORD_FRAME_LENGTH;
    // Has to come after the password test: password commands are found in the same table and would
    // otherwise get the shorter length of a frame without payload.
    if (meterCommandSending(command)) return READ_FRAME_LENGTH;
    return std::nullopt;
}

std::array<std::uint8_t, 20> tariffPayload(const DeviceData& block, int i)
{
    std::array<std::uint8_t, 20> p{};
    writeTariff(&p[0], block.tariffs[i]);
    // The 32-bit count goes in first, because for tariffs 1 and 2 the time then overwrites its two
    // high bytes. With 1000 pulses and 06:30 the field reads 06 1E 03 E8; for tariff 3 it reads 00
    // 00 03 E8.
    writeSigned32(&p[TARIFF_PULSES_AT], block.pulsesPerKm);
    if (i < SWITCH_ON_TIME_COUNT) {
        // Tariffs 1 and 2 carry their switch-on time in the two high bytes of the pulse field.
        writeSwitchOnTime(&p[TARIFF_PULSES_AT], block.switchOnTimes[i]);
    }
    return p;
}

std::vector<int> linesOfTariffPayload(int i)
{
    std::vector<int> lines{FIRST_TARIFF_LINE + i};
    if (i < SWITCH_ON_TIME_COUNT) lines.push_back(FIRST_TIME_LINE + i);
    lines.push_back(PULSES_LINE);
    return lines;
}

// The block has a single pulse count, so each tariff stored replaces the one that came with the
// tariff before.
void storeTariffPayload(DeviceData& block, int i, const std::uint8_t* p)
{
    block.tariffs[i] = readTariff(p);
    const std::uint8_t* pulses = p + TARIFF_PULSES_AT;
    if (i < SWITCH_ON_TIME_COUNT) {
        block.switchOnTimes[i] = readSwitchOnTime(pulses);
        block.pulsesPerKm = readPulses16(pulses + 2);
    } else {
        block.pulsesPerKm = readSigned32(pulses);
    }
}

AccessPassword newPasswordFromPayload(const std::uint8_t* p) { return readPasswordBytes(p); }

ClockSetting clockFromDatePayload(const std::uint8_t* p)
{
    // The fields the payload does not carry stay 0, so a caller setting a clock should take only
    // the day, month and year from this record.
    ClockSetting clock;
    clock.wDay = p[0];
    clock.wMonth = p[1];
    clock.wYear = p[2];
    return clock;
}

ClockSetting clockFromTimePayload(const std::uint8_t* p)
{
    ClockSetting clock;
    clock.wHour = p[0];
    clock.wMinute = p[1];
    return clock;
}

LineResult sendHeaderLine(SerialLine& line, const DeviceData& block, int i, const AccessPassword& access)
{
    return sendRequest(line, headerLineCommand(i), HEADER_FRAME_LENGTH, block.headerLines[i], access);
}

LineResult sendTariff(SerialLine& line, const DeviceData& block, int i, const AccessPassword& access)
{
    const std::array<std::uint8_t, 20> payload = tariffPayload(block, i);
    return sendRequest(line, tariffCommand(i), TARIFF_FRAME_LENGTH, payload.data(), access);
}

// The frame length is fixed here, so command must be one that isPasswordCommand accepts. The new
// password travels as the payload, while access is the password the request itself is sent under.
LineResult sendNewPassword(SerialLine& line, std::uint8_t command, const AccessPassword& newPassword,
                           const AccessPassword& access)
{
    const std::array<std::uint8_t, PASSWORD_BYTES> payload = newPasswordPayload(newPassword);
    return sendRequest(line, command, PASSWORD_FRAME_LENGTH, payload.data(), access);
}

LineResult sendDate(SerialLine& line, const ClockSetting& clock, const AccessPassword& access)
{
    // The payload is a temporary that lives until the end of this full expression, so its pointer
    // stays valid throughout the sendRequest call.
    return sendRequest(line, CommandCode::SET_DATE, DATE_FRAME_LENGTH, datePayload(clock).data(), access);
}

LineResult sendTime(SerialLine& line, const ClockSetting& clock, const AccessPassword& access)
{
    // Only the hour and minute go out. The date needs its own request through sendDate, and either
    // of the two can fail without the other.
    return sendRequest(line, CommandCode::SET_TIME, TIME_FRAME_LENGTH, timePayload(clock).data(), access);
}

}  // namespace taxi
