/*
 * Tries a port by opening and closing it, and supplies a fallback reason when a failed open gives
 * none.
 */
#include "cli/port_status.h"

#include "link/serial_port.h"

namespace taxi::cli {

PortStatus probePort(int n)
{
    PortStatus status;
    status.number = n;
    status.device = portDeviceName(n);
    status.opens = openPort(n, status.reason);
    closePort();
    if (!status.opens && status.reason.empty()) status.reason = "причина неизвестна";
    return status;
}

}  // namespace taxi::cli
