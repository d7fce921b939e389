// The working file's save when the program ends, and what the operator is told when it fails:
// the block then goes to a rescue copy (files/rescue_copy.h), so that the edits are held by a
// file whatever stood in the working file's way.
#pragma once

#include <chrono>
#include <string>

#include "files/rescue_copy.h"
#include "files/safe_save.h"
#include "files/save_failure.h"

namespace taxi {

struct DeviceData;
struct WorkingFile;

struct ExitSave {
    std::string workingFile;  // UTF-8
    SaveResult saved;         // the working file's save
    RescueCopy rescue;        // made only when that save failed
};

// Saves block into the working file as its atExit says: its keys written into it, a
// whole new file with the old one's [PORTS] after a load that failed and was backed up, or
// nothing at all when it is kept, waiting at most lockPatience for another saver of the folder
// (an exit that must end soon, on a signal, waits less). Whenever the working file does not take
// the block, the block goes to a rescue copy made at the moment now.
ExitSave saveWorkingFileAtExit(const WorkingFile& workingFile, const DeviceData& block, const LocalTime& now,
                               std::chrono::milliseconds lockPatience = SAVE_LOCK_PATIENCE);

// The message of a failed exit save, in a box: the failure, the working file and the reason on
// lines of their own, then where the rescue copy is, or why there is none either.
std::string exitSaveFailedText(const ExitSave& save);

// The same on one line, for standard error when nobody may be at the screen (a signal, the end
// of the session): the working file, the reason, the rescue copy's path.
std::string exitSaveFailedLine(const ExitSave& save);

}  // namespace taxi
