// Which device stands for port number n (1..4): the device the operator named for it, else the
// one the system's list gives it (on Windows, whose ports are numbered already, COMn). The names are handed in by each
// program's entry, which reads them from the working file's [PORTS] section; the link reads no file of its own accord.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace taxi {

// The devices named for port numbers (COMn=device): a number missing here, or named "", is
// left to the system's list.
using PortNames = std::map<int, std::string>;

// From now on the names come from this; it is asked at every lookup, so a name the operator
// edits into the working file counts from the next open on. Empty: no port is named.
void setPortNames(std::function<PortNames()> names);

// The device that stands for port n (1..4): its name, else the n-th port the backend lists, USB
// adapters first, then the others, each group by name (the name's last part, its digits read as
// numbers). Nothing when there is no such device.
std::optional<std::string> portDeviceName(int n);

}  // namespace taxi
