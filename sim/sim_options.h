// The command line of taxiprog-sim, and how it sets up the meter before serving it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/simulated_meter.h"

namespace taxi::sim {

struct SimOptions {
    std::optional<std::string> linkPath;      // --link PATH
    std::optional<std::string> settingsFile;  // --settings FILE
    std::optional<std::string> logFile;       // --log FILE
    std::optional<std::string> replayFile;    // --replay FILE: the meter of a line trace
    std::vector<std::string> faults;          // --fault NAME[=VALUE], repeatable
    AccessPassword taximeterPassword;         // --taximeter-password DIGITS
    AccessPassword shiftPassword;             // --shift-password DIGITS
    AccessPassword adminPassword;             // --admin-password DIGITS
    bool shiftOpen = false;                   // --shift-open
    bool help = false;                        // --help
    bool meterOptionsGiven = false;           // any of the meter's own options: no replay with them
};

// A password as the operator would type it: up to six digits, leading zeros counted; empty is 0 and 0.
std::optional<AccessPassword> passwordFromDigits(const std::string& digits);

// False, with a message, for an unknown option or a bad value.
bool parseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

std::string simHelp();

// Passwords, shift, the settings file to start from and the faults, put into the meter.
bool prepareMeter(const SimOptions& options, SimulatedMeter& meter, std::string& error);

}  // namespace taxi::sim
