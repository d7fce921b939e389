// The working file's [PORTS] section: the devices the operator names for port numbers
// (COM1=/dev/ttyUSB0, COM2=/dev/serial/by-id/..., on Windows COM1=COM7). The program reads it
// and never writes it; every save keeps it as it stands. It is read on its own, so that a
// working file that fails to load (a stray NUL byte, a header line without its marker) keeps
// the port mapping.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace taxi {

// The devices the file names for port numbers 1..lastPort (key "COM" n, read as every key is:
// names without regard to case, the value trimmed); a key with an empty value names none, nor
// does one whose value holds a control byte (no device name does). None at all when the file
// is missing or its [PORTS] cannot be read (portsSectionReadable).
std::map<int, std::string> readPortsSection(const std::string& path, int lastPort);

// Whether the file's [PORTS] can be read soundly: it is missing (and so names nothing), or it is
// a file of single bytes, even one that fails to load. Not: a file that cannot be read at all
// (a folder, no permission, past the largest settings file), or one in UTF-16.
bool portsSectionReadable(const std::string& path);

// The key lines of the first [PORTS] section in a file's bytes, as they stand, without those
// that hold a control byte; what a whole new working file carries over from the old one.
std::vector<std::string> portsSectionLines(std::string_view fileBytes);

}  // namespace taxi
