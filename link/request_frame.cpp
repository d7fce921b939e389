// Request frames and the collection of the meter's answer. A reply has no end marker the
// program trusts: the collection takes bytes until the line stays quiet for one 25 ms pause,
// the buffer is full, it has been reading for a second, or the line fails.
#include "link/request_frame.h"

#include <algorithm>

#include "link/serial_port.h"

namespace taxi {

namespace {

constexpr int COLLECTION_PAUSE_MS = 25;
// A real reply of about 280 bytes takes about 150 ms at 19200 baud. A peer whose every gap
// stays within the pause would otherwise hold the one thread, and so the window, for as long
// as it kept trickling.
constexpr long long COLLECTION_LIMIT_MS = 1000;

void pauseLine(const SerialLine& line, int ms)
{
    if (line.backend.pause) line.backend.pause(ms);
}

// The line's clock where the backend has one, else the time the collection has paused.
long long lineClockMs(const SerialLine& line, long long pausedMs)
{
    return line.backend.clockMs ? line.backend.clockMs() : pausedMs;
}

}  // namespace

std::uint32_t readBigEndian32(const std::uint8_t* b)
{
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
}

void writeBigEndian32(std::uint8_t* b, std::uint32_t value)
{
    b[0] = static_cast<std::uint8_t>(value >> 24);
    b[1] = static_cast<std::uint8_t>(value >> 16);
    b[2] = static_cast<std::uint8_t>(value >> 8);
    b[3] = static_cast<std::uint8_t>(value);
}

void writePasswordBytes(std::uint8_t* bytes, const AccessPassword& password)
{
    writeBigEndian32(bytes, password.value);
    bytes[PASSWORD_VALUE_LENGTH] = password.digitCount;
}

AccessPassword readPasswordBytes(const std::uint8_t* bytes)
{
    return {readBigEndian32(bytes), bytes[PASSWORD_VALUE_LENGTH]};
}

std::uint8_t byteSum(const std::uint8_t* bytes, std::size_t n)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

std::uint8_t frameChecksum(const std::uint8_t* bytes, std::size_t n)
{
    return static_cast<std::uint8_t>(0x100 - byteSum(bytes, n));
}

RequestFrame buildRequestFrame(std::uint8_t command, std::uint8_t length, const std::uint8_t* payload,
                               const AccessPassword& password)
{
    RequestFrame frame;
    // A caller's length outside 8..32 would overrun the frame; clamp rather than write past it.
    frame.length = std::clamp<std::uint8_t>(length, FRAME_HEADER_LENGTH, MAX_FRAME_LENGTH);
    std::uint8_t* b = frame.bytes.data();
    b[0] = frame.length;
    b[1] = command;
    writePasswordBytes(b + FRAME_PASSWORD_AT, password);
    const std::size_t payloadLength = frame.length - FRAME_HEADER_LENGTH;
    if (payloadLength > 0 && payload != nullptr) std::copy_n(payload, payloadLength, b + FRAME_PAYLOAD_AT);
    b[frame.length - 1] = frameChecksum(b, frame.length - 1u);
    return frame;
}

AccessPassword framePassword(const std::uint8_t* frame) { return readPasswordBytes(frame + FRAME_PASSWORD_AT); }

LineResult sendRequest(SerialLine& line, std::uint8_t command, std::uint8_t length, const std::uint8_t* payload,
                       const AccessPassword& password)
{
    clearPort(line);
    const RequestFrame frame = buildRequestFrame(command, length, payload, password);
    return writePort(line, frame.bytes.data(), frame.length);
}

LineResult sendWithSubstitutePassword(SerialLine& line, std::uint8_t command)
{
    return sendRequest(line, command, FRAME_HEADER_LENGTH, nullptr, SUBSTITUTE_PASSWORD);
}

Collection gatherReply(SerialLine& line, Reply& reply)
{
    // The whole buffer is cleared, not only the count and the first two positions, so a short
    // reply can never carry bytes of an older one into the decode.
    reply.buffer.fill(0);
    reply.count = 0;
    Collection collection;
    bool stoppedEarly = false;  // by the full buffer or the time limit, not by a quiet line
    long long pausedMs = 0;
    const long long startMs = lineClockMs(line, pausedMs);
    for (;;) {
        const std::size_t room = REPLY_CAPACITY - static_cast<std::size_t>(reply.count);
        const LineResult got = readPort(line, reply.buffer.data() + reply.count, room);
        reply.count += static_cast<std::int32_t>(got.count);
        if (got.failed) {
            collection.failedRead = got;
            break;
        }
        if (got.count == 0) {
            stoppedEarly = room == 0;
            break;
        }
        pauseLine(line, COLLECTION_PAUSE_MS);
        pausedMs += COLLECTION_PAUSE_MS;
        if (lineClockMs(line, pausedMs) - startMs >= COLLECTION_LIMIT_MS) {
            stoppedEarly = true;  // judged with what it has
            break;
        }
    }
    const std::size_t count = static_cast<std::size_t>(reply.count);
    if (count == 0)
        collection.fault = ReplyFault::SILENCE;
    else if (reply.count < SHORTEST_REPLY)
        collection.fault = ReplyFault::TOO_SHORT;
    else if (reply.buffer[1] == ReplyCode::NOT_A_REPLY)
        collection.fault = ReplyFault::NOT_A_REPLY;
    else if (byteSum(reply.buffer.data(), count) != 0)
        collection.fault = stoppedEarly ? ReplyFault::ENDLESS : ReplyFault::BAD_CHECKSUM;
    else
        collection.fault = ReplyFault::NONE;
    if (collection.fault == ReplyFault::NONE) collection.accepted = reply.count;
    return collection;
}

bool replyAccepted(const std::uint8_t* bytes, std::size_t count)
{
    if (count < static_cast<std::size_t>(SHORTEST_REPLY)) return false;
    if (bytes[1] == ReplyCode::NOT_A_REPLY) return false;
    return byteSum(bytes, count) == 0;
}

int collectReply(SerialLine& line, Reply& reply) { return gatherReply(line, reply).accepted; }

}  // namespace taxi
