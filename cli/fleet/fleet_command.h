// A meter command on a fleet: read, write, verify, clock, password or test on several meters at
// once. What the command line, the file and the passwords need is checked and taken once, before
// any meter is reached; then every meter runs the single-meter command on a line of its own, its
// lines shown by the fleet's view, and the fleet ends with one summary and one exit code.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "cli/common/cli_options.h"
#include "cli/common/password_source.h"
#include "journal/exchange_journal.h"
#include "link/serial_port.h"

namespace taxi::cli {

struct FleetStart {
    PasswordSources passwords;
    // A line of the program's own (its device named directly, or the port rules' own when none),
    // traced into the file named; the program's entry makes it.
    std::function<SerialLine(const std::optional<std::string>& device,
                             const std::optional<std::filesystem::path>& trace)>
        lineFor;
    // TAXIPROG_TRACE: each meter's line is traced into a file of its own beside it, named by its
    // port (trace.COM2.txt), so that each trace tells one meter's exchange.
    std::optional<std::filesystem::path> trace;
    // The workshop journal of one meter's exchanges, a connection of its own (none with
    // --no-journal): each meter's record is written from its own thread.
    std::function<ExchangeJournal()> journalFor;
};

// The trace of one meter's line: the fleet's trace file with the meter's port (COM2) or its
// device's last name before its extension; nothing without a trace.
std::optional<std::filesystem::path> meterTraceOf(const std::optional<std::filesystem::path>& trace,
                                                  const std::optional<int>& port,
                                                  const std::optional<std::string>& device);

// The exit status: 0 when every meter ended ok, otherwise the code of the first meter, in the
// order given, that did not; before any meter runs, the code of what stopped the fleet.
int runFleet(const CliOptions& options, const FleetStart& start);

}  // namespace taxi::cli
