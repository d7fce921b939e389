// The default serial backend, over Qt SerialPort.
#pragma once

#include "link/serial_port.h"

namespace taxi {

SerialBackend qtSerialBackend();

}  // namespace taxi
