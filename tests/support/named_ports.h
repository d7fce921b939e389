// Port names handed to the link for the life of the object, as a program's entry hands in the
// working file's [PORTS] section; none again when it ends, so no test leaks its names.
//
//     taxi::test::NamedPorts named({{1, sim.device()}});   // port 1 is the simulator's pty
//     taxi::openPort(1);                                   // opens it
#pragma once

#include <utility>

#include "link/port_names.h"

namespace taxi::test {

class NamedPorts {
public:
    explicit NamedPorts(PortNames names)
    {
        taxi::setPortNames([names = std::move(names)] { return names; });
    }
    ~NamedPorts() { taxi::setPortNames({}); }
    NamedPorts(const NamedPorts&) = delete;
    NamedPorts& operator=(const NamedPorts&) = delete;
};

}  // namespace taxi::test
