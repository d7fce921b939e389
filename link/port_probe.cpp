// The port dialog's probe of the eight ports on a line, and its OK.
#include "link/port_probe.h"

namespace taxi {

PortProbe probePorts(SerialLine& line, int& portNumber)
{
    PortProbe probe;
    int lowestOpened = 0;
    for (int n = PORT_BUTTON_COUNT; n >= 1; --n) {
        if (openPort(line, n, probe.failures[n - 1])) {
            lowestOpened = n;
            closePort(line);
            probe.enabled[n - 1] = true;
        } else if (portNumber == n) {
            portNumber = 0;
        }
    }
    if (portNumber == 0) portNumber = lowestOpened;
    probe.proposed = portNumber;
    return probe;
}

int confirmPortChoice(int& portNumber, int checkedPort)
{
    portNumber = 0;
    if (checkedPort >= 1 && checkedPort <= PORT_BUTTON_COUNT) portNumber = checkedPort;
    return portNumber;
}

}  // namespace taxi
