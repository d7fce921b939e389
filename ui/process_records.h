// The program's process-wide records. They exist once, here at the edge: the main window,
// the meter commands and the program entry hand them to the core's functions, which take
// the records they work on as parameters.
#pragma once

#include "data/device_data.h"
#include "link/exchange_engine.h"
#include "link/link_test.h"
#include "link/meter_records.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi {

extern DeviceData deviceData;
extern DocumentState documentState;
extern Reply reply;
extern AccessPassword accessPassword;  // in every request frame
extern AccessPassword newPassword;     // payload of the password requests
extern ClockSetting clockSetting;
extern int portNumber;    // 0 for none, otherwise 1..4; written only by the port dialog
extern int selectedLine;  // the list line being edited; negative when the list had no selection
extern Exchange exchange;
extern LinkTest linkTest;

// The records an exchange and the link test work on: the process-wide ones.
MeterRecords processMeterRecords();

}  // namespace taxi
