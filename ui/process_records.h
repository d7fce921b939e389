// The program's process-wide records. They exist once, here at the edge: the main window, the
// meter commands and the program entry hand them to the core's functions and to the dialogs,
// which take the records they work on as parameters. No other file of ui/ names them.
#pragma once

#include "data/device_data.h"
#include "link/exchange_engine.h"
#include "link/link_test.h"
#include "link/meter_records.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi {

inline DeviceData deviceData{};
inline DocumentState documentState{};
inline Reply reply;
inline AccessPassword accessPassword;  // in every request frame
inline AccessPassword newPassword;     // payload of the password requests
inline ClockSetting clockSetting;
inline int portNumber = 0;    // 0 for none, otherwise 1..4; written only by the port dialog
inline int selectedLine = 0;  // the list line being edited; negative when the list had no selection
inline Exchange exchange;
inline LinkTest linkTest;

// The records an exchange and the link test work on: the process-wide ones, on the line the
// program's entry made.
inline MeterRecords processMeterRecords(SerialLine& line)
{
    return MeterRecords{deviceData, reply, accessPassword, newPassword, clockSetting, portNumber, line};
}

}  // namespace taxi
