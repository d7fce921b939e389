// The serial line the program uses on this platform: Qt SerialPort outside Windows, the plain
// Win32 communications calls on Windows.
#pragma once

#include "link/serial_port.h"

namespace taxi {

SerialBackend defaultSerialBackend();

}  // namespace taxi
