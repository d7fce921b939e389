// A meter command on a fleet: read, write, verify, clock, password or test on several meters at
// once. What the command line, the file and the passwords need is checked and taken once, before
// any meter is reached; then every meter runs the single-meter command on a line of its own, its
// lines shown by the fleet's view, and the fleet ends with one summary and one exit code.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/common/cli_options.h"
#include "cli/common/password_source.h"
#include "cli/fleet/fleet_runner.h"

namespace taxi::cli {

struct FleetStart {
    PasswordSources passwords;
    // The serial line of one meter (its device named directly, or the port rules' own when none)
    // for as long as the object returned lives; the program's entry makes it.
    std::function<std::shared_ptr<void>(const std::optional<std::string>& device)> lineFor;
    // TOGETHER when each meter's line lives apart from the others'.
    MeterTurns turns = MeterTurns::TOGETHER;
};

// The exit status: 0 when every meter ended ok, otherwise the code of the first meter, in the
// order given, that did not; before any meter runs, the code of what stopped the fleet.
int runFleet(const CliOptions& options, const FleetStart& start);

}  // namespace taxi::cli
