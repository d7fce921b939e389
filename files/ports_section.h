// The working file's [PORTS] section: the devices the operator names for port numbers
// (COM1=/dev/ttyUSB0, COM2=/dev/serial/by-id/..., on Windows COM1=COM7). The program reads it
// and never writes it; every save keeps it as it stands.
#pragma once

#include <map>
#include <string>

namespace taxi {

// The devices the file names for port numbers 1..lastPort (key "COM" n, read as every key is:
// names without regard to case, the value trimmed); a key with an empty value names none. None
// at all when the file is missing or cannot be read.
std::map<int, std::string> readPortsSection(const std::string& path, int lastPort);

}  // namespace taxi
