// The meters a command line names: --port given again and again, as a range (1-4) or a list
// (1,2,4), or as "all", and --device given again and again. One meter named plainly is the
// single-meter command as it always was; anything more is a fleet, each meter on its own line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace taxi::cli {

inline constexpr const char* EVERY_PORT_WORD = "all";

struct FleetChoice {
    std::vector<int> ports;            // in the order given
    std::vector<std::string> devices;  // in the order given
    bool everyPort = false;            // --port all: every port 1..4 that opens

    std::size_t named() const { return ports.size() + devices.size(); }
    // The fleet's form: more than one meter named, or every port.
    bool several() const { return everyPort || named() > 1; }
};

// One value of --port added to the choice: "N", "N-M", "N,M,…" of those, or "all"; an error
// text, in the operator's words, when the value is no good.
std::string addPorts(FleetChoice& choice, const std::string& value);

// One value of --device added; an error text when it is no good.
std::string addDevice(FleetChoice& choice, const std::string& value);

// Whether the choice as a whole is good: not ports and devices together, no meter twice, "all"
// alone; several meters only where fleetAllowed. An error text when it is not.
std::string checkChoice(const FleetChoice& choice, const std::string& commandName, bool fleetAllowed);

// The file name of a meter's block in read's folder: "COM2.dRk" for port 2, and for a device
// named directly its own last name ("ttyUSB0.dRk", "COM7.dRk"); nothing when a device's name
// ends in no name of a file.
std::optional<std::string> blockFileNameOf(const std::optional<int>& port, const std::optional<std::string>& device);

}  // namespace taxi::cli
