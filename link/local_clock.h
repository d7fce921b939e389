// The computer's local clock, as the date and time command takes it: read here once for both
// programs. It is built into taxi_serial, the platform part of link/, beside the line; the
// protocol and the engine read no clock, they are handed a ClockSetting.
#pragma once

#include "link/transfer_layouts.h"

namespace taxi {

// The local date and time now, every field filled, the year in four digits: what the date/time
// dialog opens with.
ClockSetting localClockNow();

// The local date and time now as the date/time dialog's OK leaves them when nothing was typed:
// the year in two digits. What taxiprog-cli's date and time command sends, having no dialog.
ClockSetting localClockTwoDigitYear();

}  // namespace taxi
