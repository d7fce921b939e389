// Which device stands for port number n (1..4): the device the operator named for it, else the
// one the system's list gives it (on Windows, whose ports are numbered already, COMn). The names come with the line
// (SerialLine::portNames), which each program's entry makes reading the working file's [PORTS] section; the link reads
// no file of its own accord.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace taxi {

// The devices named for port numbers (COMn=device): a number missing here, or named "", is
// left to the system's list.
using PortNames = std::map<int, std::string>;

struct SerialLine;

// The device that stands for port n (1..4) on the line: its name, else the n-th port the line's
// backend lists, USB adapters first, then the others, each group by name (the name's last part,
// its digits read as numbers). Nothing when there is no such device.
std::optional<std::string> portDeviceName(const SerialLine& line, int n);

}  // namespace taxi
