/*
 * Holds the process-wide records that the prompts fill and the exchanges work on.
 */
#include "ui/process_records.h"

namespace taxi {

DeviceData deviceData{};
DocumentState documentState{};
Reply reply;
AccessPassword accessPassword;
AccessPassword newPassword;
ClockSetting clockSetting;
int portNumber = 0;
int selectedLine = 0;
Exchange exchange;
LinkTest linkTest;

MeterRecords processMeterRecords()
{
    // The order must match MeterRecords; swapping the two passwords would still compile.
    return MeterRecords{deviceData, reply, accessPassword, newPassword, clockSetting, portNumber};
}

}  // namespace taxi
