// Request frames to the meter, the password fields every frame carries,
// and the collection and judgement of the meter's reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/serial_port.h"

namespace taxi {

enum CommandCode : std::uint8_t {
    READ_SETTINGS = 0x70,
    WRITE_HEADER_LINE_1 = 0x62,  // ..0x66 for lines 1..5
    WRITE_TARIFF_1 = 0x67,       // 0x67..0x69 for tariffs 1..3
    WRITE_TARIFF_4 = 0x20,       // 0x20..0x25 for tariffs 4..9
    SET_TIME = 0x93,
    SET_DATE = 0x94,
    SET_ADMIN_PASSWORD = 0x98,
    SET_TAXIMETER_PASSWORD = 0x99,
    SET_SHIFT_PASSWORD = 0x9C,
};

enum ReplyCode : std::uint8_t {
    SETTINGS_FOLLOW = 0x71,
    SHIFT_OPEN = 0x90,
    TIME_ACCEPTED = 0x95,
    DATE_ACCEPTED = 0x96,
    INVALID_DATA = 0x97,
    NOT_A_REPLY = 0x54,  // 'T': a collection with this code is rejected
};

struct AccessPassword {
    std::uint32_t value = 0;      // 0..999999
    std::uint8_t digitCount = 0;  // characters typed, leading zeros counted
    // The same password is the same digits: 7 typed as "007" is not "7".
    bool operator==(const AccessPassword&) const = default;
};

// The deliberately wrong password of the link test's second request; the meter beeps at it.
inline constexpr AccessPassword SUBSTITUTE_PASSWORD{847, 1};

inline constexpr std::size_t MAX_FRAME_LENGTH = 32;
inline constexpr std::size_t FRAME_HEADER_LENGTH = 8;    // length, code, 4 password bytes, count, checksum
inline constexpr std::size_t FRAME_PASSWORD_AT = 2;      // the access password's value, then its count
inline constexpr std::size_t PASSWORD_VALUE_LENGTH = 4;  // a password's value, big-endian, before its count
inline constexpr std::size_t PASSWORD_BYTES = PASSWORD_VALUE_LENGTH + 1;
inline constexpr std::size_t FRAME_PAYLOAD_AT = 7;  // between the count and the checksum

// Numbers on the line are big-endian; a signed field travels as its bits.
std::uint32_t readBigEndian32(const std::uint8_t* bytes);
void writeBigEndian32(std::uint8_t* bytes, std::uint32_t value);

// A password on the line, in a frame's header or in a payload: its value, then its digit count.
void writePasswordBytes(std::uint8_t* bytes, const AccessPassword& password);
AccessPassword readPasswordBytes(const std::uint8_t* bytes);

struct RequestFrame {
    std::array<std::uint8_t, MAX_FRAME_LENGTH> bytes{};
    std::uint8_t length = 0;
};

// The 8-bit sum of n bytes: 0 for a request frame or a reply whose checksum holds.
std::uint8_t byteSum(const std::uint8_t* bytes, std::size_t n);

// The two's complement of the 8-bit sum, so that all bytes with it add up to 0 modulo 256.
std::uint8_t frameChecksum(const std::uint8_t* bytes, std::size_t n);

// Builds one frame of length bytes (8 + payload length) carrying password.
RequestFrame buildRequestFrame(std::uint8_t command, std::uint8_t length, const std::uint8_t* payload,
                               const AccessPassword& password);

// The access password a request frame carries.
AccessPassword framePassword(const std::uint8_t* frame);

inline constexpr std::size_t REPLY_CAPACITY = 1000;

struct Reply {
    std::array<std::uint8_t, REPLY_CAPACITY> buffer{};
    std::int32_t count = 0;
};

// What the answer that completes a meter command holds for the programs to show: its code alone,
// the settings block, or one number (four bytes after the code, the most significant first), which
// both programs tell after the success text.
enum class AnswerHolds { CODE_ONLY, BLOCK, NUMBER };

// The code a reply carries after its length byte.
inline std::uint8_t replyCode(const Reply& reply) { return reply.buffer[1]; }

// Clears the line's port, builds the frame carrying password and writes it in one write; the
// write's result.
LineResult sendRequest(SerialLine& line, std::uint8_t command, std::uint8_t length, const std::uint8_t* payload,
                       const AccessPassword& password);
LineResult sendWithSubstitutePassword(SerialLine& line, std::uint8_t command);

// The fewest bytes a reply can have: its length byte, its code and its checksum. Anything
// shorter is line noise, whatever it adds up to.
inline constexpr std::int32_t SHORTEST_REPLY = 3;

// Why a collection is not taken as a reply: nothing came, or what came failed the checks. The
// last two are the engine's to tell: a read reply too short for its fields, a frame not sent.
enum class ReplyFault {
    NONE,            // an accepted reply
    SILENCE,         // nothing arrived
    TOO_SHORT,       // fewer than SHORTEST_REPLY bytes
    NOT_A_REPLY,     // the 0x54 marker where the code stands
    BAD_CHECKSUM,    // the bytes do not add up to 0 modulo 256
    ENDLESS,         // bytes that did not stop (the buffer filled, or a second of reading passed), failing the sum
    CUT_READ_REPLY,  // a read reply too short to hold the block's fields
    NOT_SENT,        // the request never went out: the system refused the write
};

// One collection: the accepted count (0 when none), why it was not accepted, and the read that
// failed, when one did (which ends the collection).
struct Collection {
    int accepted = 0;
    ReplyFault fault = ReplyFault::SILENCE;
    LineResult failedRead;
};

// Gathers the answer on the line into reply (clearing the whole buffer first) until a 25 ms pause
// finds nothing new, the buffer is full, 1 s of reading has passed or a read fails, and judges
// it: accepted when it holds at least SHORTEST_REPLY bytes summing to 0 modulo 256 and byte 1 is
// not 0x54.
Collection gatherReply(SerialLine& line, Reply& reply);
// The same, as a count: the accepted count, else 0.
int collectReply(SerialLine& line, Reply& reply);

// The judgement of what a collection gathered, by which collectReply answers and a line trace's
// timeline tells a reply the program took.
bool replyAccepted(const std::uint8_t* bytes, std::size_t count);

}  // namespace taxi
