// The records of one taxiprog-cli run that the core's exchange and link test work on. They
// are the tool's own: the block a write sends is apart from the block a read-back decodes,
// so a write can be compared with what the meter then holds.
#pragma once

#include <string>

#include "data/device_data.h"
#include "link/exchange_engine.h"
#include "link/link_test.h"
#include "link/meter_records.h"
#include "link/request_frame.h"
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

    MeterRecords meterRecords() { return {block, reply, accessPassword, newPassword, clock, portNumber}; }
};

// The folder whose working file names the ports: the current one, as the window program's.
void useStartupDirectory(const std::string& utf8Path);

// A settings file read by the program's own rules into block; false when it does not load.
bool loadBlockFile(const std::string& path, DeviceData& block);
// block written into the file by the program's own rules; false when it cannot be written.
bool saveBlockFile(const std::string& path, const DeviceData& block);

}  // namespace taxi::cli
