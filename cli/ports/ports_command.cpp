// The ports: the device behind each number and whether it opens now.
#include "cli/ports/ports_command.h"
#include "cli/common/json_text.h"
#include "link/open_failures.h"
#include "link/port_names.h"
#include "link/serial_port.h"

namespace taxi::cli {

namespace {

// Whether a port opens now, and if not, the reason in the operator's words.
struct PortStatus {
    std::optional<int> number;          // 1..4; nothing for a device named with --device
    std::optional<std::string> device;  // the device behind the number, by the window program's rules
    bool opens = false;
    std::string reason;  // why it does not open, as the line tells it; empty when it does
};

// Opens port n on the line as an exchange would and closes it again at once.
PortStatus probePort(SerialLine& line, int n)
{
    PortStatus status;
    status.number = n;
    status.device = portDeviceName(line, n);
    status.opens = openPort(line, n, status.reason);
    closePort(line);
    if (!status.opens && status.reason.empty()) status.reason = UNKNOWN_REASON;
    return status;
}

std::string statusLine(const PortStatus& status)
{
    const std::string number =
        status.number ? std::to_string(*status.number) + "  COM" + std::to_string(*status.number) + "  " : "";
    return number + status.device.value_or("—") + "  " +
           (status.opens ? "открывается" : "не открывается: " + status.reason);
}

// "port" as the summary's own "port" names it: the number, or null for a device named directly.
Json statusJson(const PortStatus& status)
{
    return {{"port", status.number ? Json(*status.number) : Json(nullptr)},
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
    const bool onePort = session.options.port || session.options.device;
    const int first = session.options.port.value_or(1);
    const int last = onePort ? first : MAX_PORT_NUMBER;
    for (int n = first; n <= last; ++n) {
        PortStatus status = probePort(session.core.line, n);
        if (session.options.device) {
            status.number.reset();
            status.device = session.options.device;
        }
        session.print(statusLine(status));
        ports.push_back(statusJson(status));
        if (status.opens) ++opening;
        if (onePort) session.reason = status.reason;
    }
    outcome.fields["ports"] = ports;
    if (!onePort) {
        session.say("Открывается портов: " + std::to_string(opening));
        return outcome;
    }
    // One port asked for: its answer is the exit code, as an exchange's would be.
    choosePort(session);
    if (opening == 1) {
        session.say("Порт открывается");
        return outcome;
    }
    session.say("Порт не открывается: " + session.reason);
    outcome.code = ExitCode::PORT_CLOSED;
    return outcome;
}

}  // namespace taxi::cli
