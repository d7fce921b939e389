// Qt SerialPort's reads on Windows wait through an overlapped WaitCommEvent, which Wine never
// completes, so there the line is the plain Win32 calls, which can be tested here.
#include "link/default_serial_backend.h"

#ifdef _WIN32
#include "link/win32_serial_backend.h"
#else
#include "link/qt_serial_backend.h"
#endif

namespace taxi {

SerialBackend defaultSerialBackend()
{
#ifdef _WIN32
    return win32SerialBackend();
#else
    return qtSerialBackend();
#endif
}

}  // namespace taxi
