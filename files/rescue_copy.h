// The rescue copy: where the block goes when the working file cannot take it at exit, so that
// no edit is ever dropped without a file holding it. It is a settings file of its own in the
// user's data folder ($XDG_DATA_HOME/taxiprog, else ~/.local/share/taxiprog; on Windows
// %LOCALAPPDATA%\taxiprog), named after the file it stands in for and the moment it was made,
// and never written over another.
#pragma once

#include <optional>
#include <string>

#include "files/save_failure.h"

namespace taxi {

struct DeviceData;

// A moment on the local clock, as the caller reads it: the core keeps no clock of its own.
struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The user's data folder for the program (UTF-8), made by the first rescue copy; nothing when
// the environment names no home for it.
std::optional<std::string> rescueFolder();

// "dRk.cfG-2026-05-01-142205.dRk": the file it stands in for, then the date and time. The
// extension is the settings files' own, so the open dialog lists it.
std::string rescueFileName(const std::string& standsFor, const LocalTime& made);

// Where a rescue copy went, or why it could not be made.
struct RescueCopy {
    SaveResult saved;
    std::string path;  // UTF-8; set when saved
};

// The block as a settings file in the rescue folder, named for standsFor at the moment made (a
// second copy in the same second gets "-2" and so on); the folder is made when missing.
RescueCopy writeRescueCopy(const DeviceData& block, const std::string& standsFor, const LocalTime& made);

}  // namespace taxi
