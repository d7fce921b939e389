#include "cli/core_records.h"

#include "files/settings_file.h"
#include "link/exchange_engine.h"
#include "link/link_test.h"
#include "link/serial_port.h"

namespace taxi::cli {

void useStartupDirectory(const std::string& utf8Path) { startupDirectory = utf8Path; }

bool loadBlockFile(const std::string& path, DeviceData& block)
{
    resetDeviceData();
    if (!loadSettings(path)) return false;
    block = deviceData;
    return true;
}

bool saveBlockFile(const std::string& path, const DeviceData& block)
{
    deviceData = block;
    return saveSettings(path);
}

void useAccessPassword(const AccessPassword& password) { accessPassword = password; }
void useNewPassword(const AccessPassword& password) { newPassword = password; }
void useClock(const ClockSetting& clock) { clockSetting = clock; }
void useBlockToWrite(const DeviceData& block) { deviceData = block; }
void usePort(int n) { portNumber = n; }

std::uint8_t lastReplyCode() { return reply.buffer[1]; }

DeviceData decodedReadReply()
{
    decodeReadReply();
    return deviceData;
}

bool writeEndedWithoutTariffs() { return writeTariffsNotTaken; }
bool exchangeRanOutOfAttempts() { return failCount >= EXCHANGE_MISSES_ALLOWED; }
bool linkTestFoundMeter() { return meterFound != 0; }

}  // namespace taxi::cli
