// The serial ports of a Linux system, as the port list names them: from the tty class folder of
// sysfs, each entry that stands for a device (it has a "device" link) and is not a UART port with
// no chip behind it (a serial core port whose "type" is 0, as ttyS1 to ttyS31 are on most PCs).
// Virtual terminals, pseudo-terminals and the console have no device and cost one look each; no
// device is opened. So the list takes a fraction of a millisecond however many terminals the
// system has, where a walk of the device database resolves every entry's path, part by part.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_port.h"

namespace taxi {

// The ports of the class folder (the system's own by default), each named in devices, in the
// folder's own order.
std::vector<ListedPort> linuxSerialPorts(const std::filesystem::path& ttyClass = "/sys/class/tty",
                                         const std::filesystem::path& devices = "/dev");

// Whether a device the system lists is a USB adapter: the kernel names USB serial converters
// ttyUSB and modems of the USB class ttyACM.
bool isUsbAdapter(std::string_view device);

}  // namespace taxi
