// The window program's process-wide records at their starting values for one test: set so when
// the object is made and again when it goes, so that no test sees what another left behind.
// A fixture holds one as its first member, so it is the last to go. Those records live at the
// edge by design, once each at namespace scope (ui/process_records.h), so a test of the main
// window or of its meter commands, which name them, needs this; everything below the edge (the line, the working file,
// the engine's records) is made by each test for itself and needs no reset.
#pragma once

#include "ui/process_records.h"

namespace taxi::test {

inline void startProcessRecordsAfresh()
{
    resetDeviceData(deviceData);
    documentState = {};
    reply = {};
    accessPassword = {};
    newPassword = {};
    clockSetting = {};
    portNumber = 0;
    selectedLine = 0;
    exchange = {};
    linkTest = {};
}

class FreshProcessRecords {
public:
    FreshProcessRecords() { startProcessRecordsAfresh(); }
    ~FreshProcessRecords() { startProcessRecordsAfresh(); }
    FreshProcessRecords(const FreshProcessRecords&) = delete;
    FreshProcessRecords& operator=(const FreshProcessRecords&) = delete;
};

}  // namespace taxi::test
