// The window program's meter commands by name, as the main window's buttons run them.
#pragma once

#include "link/meter_command_table.h"
#include "ui/meter_commands.h"

namespace taxi {

inline void readCommand(const MainWindowLink& window) { runMeterCommand(window, meterCommand(MeterCommand::READ)); }
inline void writeCommand(const MainWindowLink& window) { runMeterCommand(window, meterCommand(MeterCommand::WRITE)); }
inline void dateTimeCommand(const MainWindowLink& window)
{
    runMeterCommand(window, meterCommand(MeterCommand::DATE_TIME));
}
inline void passwordCommand(const MainWindowLink& window, ExchangeOperation operation)
{
    runMeterCommand(window, *meterCommandOf(operation));
}
inline void linkTestCommand(const MainWindowLink& window)
{
    runMeterCommand(window, meterCommand(MeterCommand::LINK_TEST));
}

}  // namespace taxi
