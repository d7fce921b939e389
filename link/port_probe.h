// What the port dialog does apart from its window: the probe of the eight ports when it
// opens, the port it proposes, and what OK leaves in portNumber.
#pragma once

#include <array>
#include <string>

#include "link/serial_port.h"

namespace taxi {

struct PortProbe {
    // enabled[n - 1]: the button of COMn can be chosen. COM5 to COM8 never can.
    std::array<bool, PORT_BUTTON_COUNT> enabled{};
    // failures[n - 1]: why COMn did not open, as openPort gives it; empty when it opened.
    std::array<std::string, PORT_BUTTON_COUNT> failures{};
    // The port to check when the dialog shows (portNumber after the probe), 0 for none.
    int proposed = 0;
};

// Tries openPort on the line from 8 down to 1, closing every port that opened at once, so no port
// is open afterwards. A port that does not open is disabled, and portNumber is cleared when it
// named that port; then, when portNumber is 0, it becomes the lowest port that opened (0 when
// none did). So the earlier choice is kept while it still opens.
PortProbe probePorts(SerialLine& line, int& portNumber);

// OK: portNumber becomes the checked port, 0 when none is checked; that is the dialog's result.
int confirmPortChoice(int& portNumber, int checkedPort);

}  // namespace taxi
