// The serial backend over Qt SerialPort, the line outside Windows (see default_serial_backend.h).
#pragma once

#include <string_view>

#include "link/serial_port.h"

namespace taxi {

SerialBackend qtSerialBackend();

// Whether a device the system lists is a USB adapter: the kernel names USB serial converters
// ttyUSB and modems of the USB class ttyACM.
bool isUsbAdapter(std::string_view device);

}  // namespace taxi
