// The records an exchange with the meter reads and writes besides its own state: the block a
// write sends, the reply every collection fills, the passwords, the clock, the port and the line.
// The window program hands over its process-wide records and the line its entry made; the
// command-line tool and the tests hand over their own.
#pragma once

#include "data/device_data.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "link/transfer_layouts.h"

namespace taxi {

struct MeterRecords {
    const DeviceData& block;               // what a write sends
    Reply& reply;                          // what the last collection gathered
    const AccessPassword& accessPassword;  // in every request frame
    const AccessPassword& newPassword;     // the payload of the password requests
    const ClockSetting& clock;             // the payload of the date and time requests
    int& portNumber;                       // the port to open; the port dialog may change it
    SerialLine& line;                      // the line the port opens on
};

}  // namespace taxi
