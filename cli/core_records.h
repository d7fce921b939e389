// The one place of taxiprog-cli that names the core's process-wide records (deviceData,
// reply, accessPassword, newPassword, clockSetting, portNumber, the engine's counters).
// The tool keeps its blocks in DeviceData records of its own and hands them over here,
// so that the day the core takes its records as parameters, only this file changes.
#pragma once

#include <cstdint>
#include <string>

#include "data/device_data.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi::cli {

// The folder whose working file names the ports: the current one, as the window program's.
void useStartupDirectory(const std::string& utf8Path);

// A settings file read by the program's own rules into block; false when it does not load.
bool loadBlockFile(const std::string& path, DeviceData& block);
// block written into the file by the program's own rules; false when it cannot be written.
bool saveBlockFile(const std::string& path, const DeviceData& block);

// What the next exchange sends.
void useAccessPassword(const AccessPassword& password);
void useNewPassword(const AccessPassword& password);
void useClock(const ClockSetting& clock);
void useBlockToWrite(const DeviceData& block);
void usePort(int n);

// What the last exchange left.
std::uint8_t lastReplyCode();
DeviceData decodedReadReply();       // the meter's block from a read's reply
bool writeEndedWithoutTariffs();     // the ninth miss of tariff 1 ended the write
bool exchangeRanOutOfAttempts();     // the tenth missed reply ended it
bool linkTestFoundMeter();           // the link test's last verdict

}  // namespace taxi::cli
