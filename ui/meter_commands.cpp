// placeholder: the meter commands are being written; until then each does nothing.
#include "ui/meter_commands.h"

namespace taxi {

void readCommand(const MainWindowLink&) {}
void writeCommand(const MainWindowLink&) {}
void dateTimeCommand(const MainWindowLink&) {}
void passwordCommand(const MainWindowLink&, ExchangeOperation) {}
void linkTestCommand(const MainWindowLink&) {}

}  // namespace taxi
