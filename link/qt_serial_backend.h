// The serial backend over Qt SerialPort, the line outside Windows (see default_serial_backend.h).
#pragma once

#include "link/linux_serial_ports.h"
#include "link/serial_port.h"

namespace taxi {

SerialBackend qtSerialBackend();

}  // namespace taxi
