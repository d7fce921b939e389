// The ports: the device behind each number and whether it opens now.
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/port_status.h"
#include "link/serial_port.h"

namespace taxi::cli {

namespace {

std::string statusLine(const PortStatus& status)
{
    return std::to_string(status.number) + "  COM" + std::to_string(status.number) + "  " +
           status.device.value_or("—") + "  " + (status.opens ? "открывается" : "не открывается: " + status.reason);
}

Json statusJson(const PortStatus& status)
{
    return {{"port", status.number},
            {"device", status.device ? Json(*status.device) : Json(nullptr)},
            {"opens", status.opens},
            {"reason", status.reason}};
}

}  // namespace

Outcome runPorts(Session& session)
{
    Outcome outcome;
    Json ports = Json::array();
    int opening = 0;
    const int first = session.options.port.value_or(1);
    const int last = session.options.port || session.options.device ? first : MAX_PORT_NUMBER;
    for (int n = first; n <= last; ++n) {
        PortStatus status = probePort(n);
        if (session.options.device) status.device = session.options.device;
        session.print(statusLine(status));
        ports.push_back(statusJson(status));
        if (status.opens) ++opening;
    }
    outcome.fields["ports"] = ports;
    session.say("Открывается портов: " + std::to_string(opening));
    return outcome;
}

}  // namespace taxi::cli
