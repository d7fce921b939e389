// The records of one taxiprog-cli run that the core's exchange and link test work on. They
// are the tool's own: the block a write sends is apart from the block a read-back decodes,
// so a write can be compared with what the meter then holds. The line is the one the run's
// entry made (a line with no backend for a command that uses none).
#pragma once

#include "data/device_data.h"
#include "link/exchange_engine.h"
#include "link/link_test.h"
#include "link/meter_records.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "link/transfer_layouts.h"

namespace taxi::cli {

struct CoreRecords {
    DeviceData block{};  // what a write sends
    Reply reply;
    AccessPassword accessPassword;
    AccessPassword newPassword;
    ClockSetting clock;
    int portNumber = 0;
    Exchange exchange;
    LinkTest linkTest;
    SerialLine line;

    MeterRecords meterRecords() { return {block, reply, accessPassword, newPassword, clock, portNumber, line}; }
};

}  // namespace taxi::cli
