// Whether a port opens now, and if not, the reason in the operator's words.
#pragma once

#include <optional>
#include <string>

namespace taxi::cli {

struct PortStatus {
    int number = 0;                     // 1..4
    std::optional<std::string> device;  // the device behind the number, by the window program's rules
    bool opens = false;
    std::string reason;  // why it does not open, as the line tells it; empty when it does
};

// Opens port n as an exchange would and closes it again at once.
PortStatus probePort(int n);

}  // namespace taxi::cli
