// The serial line the programs use on this platform. Each backend file defines it for its
// system, and the build takes the one file of the system it builds for (link/CMakeLists.txt):
// Qt SerialPort outside Windows, the plain Win32 communications calls on Windows, where Qt
// SerialPort's reads wait through an overlapped WaitCommEvent that Wine never completes.
#pragma once

#include "link/serial_port.h"

namespace taxi {

SerialBackend defaultSerialBackend();

}  // namespace taxi
