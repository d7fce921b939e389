// The records the layouts and the exchange work on, owned by one test in place of the window
// program's process-wide ones. A fixture that derives from OwnRecords names them as the window
// program does, gives serialLine a backend, and hands `records` to the exchange.
#pragma once

#include "data/device_data.h"
#include "link/meter_records.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "link/transfer_layouts.h"

namespace taxi::test {

struct OwnRecords {
    DeviceData deviceData{};
    DocumentState documentState;
    Reply reply;
    AccessPassword accessPassword;
    AccessPassword newPassword;
    ClockSetting clockSetting;
    int portNumber = 1;
    SerialLine serialLine;  // no backend until the test gives it one
    MeterRecords records{deviceData, reply, accessPassword, newPassword, clockSetting, portNumber, serialLine};
};

}  // namespace taxi::test
