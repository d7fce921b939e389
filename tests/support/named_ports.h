// Port names handed to a line, as a program's entry hands in the working file's [PORTS] section.
//
//     serial.portNames = taxi::test::namedPorts({{1, sim.device()}});   // port 1 is the simulator's pty
//     taxi::openPort(serial, 1);                                        // opens it
#pragma once

#include <functional>
#include <utility>

#include "link/port_names.h"

namespace taxi::test {

inline std::function<PortNames()> namedPorts(PortNames names)
{
    return [names = std::move(names)] { return names; };
}

}  // namespace taxi::test
