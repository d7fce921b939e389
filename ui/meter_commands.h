// The main window's commands that work with the meter, each run as its rows of the meter
// command tables say: read, write, date and time, the three passwords and the link test.
#pragma once

#include <functional>

#include "link/meter_command_table.h"

class QWidget;

namespace taxi {

struct SerialLine;

// What the commands need of the main window.
struct MainWindowLink {
    QWidget* window = nullptr;           // owner of every prompt, window and message box
    std::function<void()> fillDataList;  // rebuilds the list's lines from deviceData
    std::function<void()> updateTitle;   // title and enabling
    SerialLine* line = nullptr;          // the line the program's entry made: every exchange's
};

// Asks for what the command's exchange carries, runs its exchange (or the link test) and tells its ending;
// a read's block then becomes deviceData.
void runMeterCommand(const MainWindowLink& mainWindow, const MeterCommandRow& command);

}  // namespace taxi
