// The serial line the programs use on this platform. Each backend file defines it for its
// system, and the build takes the one file of the system it builds for (link/CMakeLists.txt):
// Qt SerialPort outside Windows, the plain Win32 communications calls on Windows, where Qt
// SerialPort's reads wait through an overlapped WaitCommEvent that Wine never completes.
#pragma once

#include <memory>

#include "link/serial_port.h"

namespace taxi {

SerialBackend defaultSerialBackend();

// What the platform's lines need before they are opened on threads of their own (a fleet's
// meters), made on the calling thread, the program's own, and kept while the object returned
// lives: Qt's application object outside Windows, where the program has none; nothing on Windows.
std::shared_ptr<void> serialLinesForThreads();

}  // namespace taxi
