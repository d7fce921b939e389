// The main window's commands that work with the meter: read, write, date and time,
// the three passwords and the link test.
#pragma once

#include <functional>

#include "link/exchange_engine.h"

class QWidget;

namespace taxi {

// What the commands need of the main window.
struct MainWindowLink {
    QWidget* window = nullptr;           // owner of every prompt, window and message box
    std::function<void()> fillDataList;  // rebuilds the 17 lines from deviceData
    std::function<void()> updateTitle;   // title and enabling
};

void readCommand(const MainWindowLink& mainWindow);
void writeCommand(const MainWindowLink& mainWindow);
void dateTimeCommand(const MainWindowLink& mainWindow);
void passwordCommand(const MainWindowLink& mainWindow, ExchangeOperation operation);
void linkTestCommand(const MainWindowLink& mainWindow);

}  // namespace taxi
