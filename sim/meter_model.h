// What the simulated meter holds and how it answers one well-formed request frame.
// The rules the program relies on (frame layout, reply codes, the read-reply layout)
// are the link's own; everything the program leaves to the meter is decided here and
// written down in sim/README.md.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/device_data.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi::sim {

using Bytes = std::vector<std::uint8_t>;

// The code of the meter's acknowledgement of a header line, a tariff or a new password.
inline constexpr std::uint8_t WRITE_ACCEPTED = 0x91;
// The read reply: the positions of the layout and the checksum.
inline constexpr std::size_t READ_REPLY_LENGTH = READ_REPLY_LAYOUT_LENGTH + 1;

struct MeterClock {
    int day = 1;
    int month = 1;
    int year = 0;  // two digits
    int hour = 0;
    int minute = 0;
};

struct MeterState {
    DeviceData block{};
    AccessPassword taximeterPassword;  // the access password every request must carry
    AccessPassword shiftPassword;
    AccessPassword adminPassword;
    MeterClock clock;
    bool shiftOpen = false;
    int beeps = 0;  // requests that carried a wrong access password
};

// The recognisable block a fresh simulator holds: header lines naming it, tariff t with the
// amounts t*1000 + 100, 200, 300, 400, switch-on times 6:00 and 22:00, 1000 pulses per km.
DeviceData recognisableBlock();

// A short reply: length 3, the code, the checksum.
Bytes codeReply(std::uint8_t code);

// The full read reply of the block, ReplyCode::SETTINGS_FOLLOW, 279 bytes summing to 0 modulo 256.
Bytes readReply(const DeviceData& block);

// The answer to one frame whose checksum holds; nothing for a command the meter does not know or
// a frame of another length than its command's.
std::optional<Bytes> answerRequest(MeterState& state, const Bytes& frame);

}  // namespace taxi::sim
