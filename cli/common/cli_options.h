// The command line of taxiprog-cli, read into one record and checked before anything is
// opened or sent: a mistake on the command line never reaches the meter. Its help is made
// from the same table of options, so a command's page lists every option it takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/common/cli_command_table.h"
#include "cli/fleet/fleet_choice.h"
#include "cli/journal/journal_options.h"

// The forms a Windows operator types, in cmd, or those of a Unix shell, in the help and the
// messages: which ones is decided when the program is built.
#ifdef _WIN32
#define TAXI_PLATFORM(unix, windows) windows
#else
#define TAXI_PLATFORM(unix, windows) unix
#endif

namespace taxi::cli {

inline constexpr int DEFAULT_TEST_CYCLES = 3;
// read -o with this name writes the settings file's text to standard output.
inline constexpr const char* STANDARD_OUTPUT_NAME = "-";

struct CliOptions {
    Command command = Command::NONE;
    bool help = false;                  // --help: of the tool, or of the command given
    bool version = false;               // --version
    std::vector<std::string> operands;  // the files of show, write, verify, diff and trace
    // The meter command the command runs as (password: the kind's); nothing for the commands of
    // taxiprog-cli's own (ports, show, verify, diff, trace, journal).
    std::optional<MeterCommand> meterCommand;
    std::optional<int> port;            // --port N, 1..4, when it names one meter
    std::optional<std::string> device;  // --device PATH, when it names one meter
    FleetChoice meters;                 // every --port and --device, as given
    std::optional<std::string> passwordFile;
    std::optional<std::string> newPasswordFile;
    std::optional<std::string> output;  // read -o FILE, or FOLDER
    bool force = false;                 // read: a file in a fleet's folder may be replaced
    bool outputIsFolder = false;        // read: -o is the folder of a fleet's files, one per meter
    bool noVerify = false;
    int cycles = DEFAULT_TEST_CYCLES;
    bool quiet = false;
    bool json = false;               // also set on a bad command line that holds --json anywhere
    JournalOptions journal;          // the journal command's; --journal also the meter commands'
    bool noJournal = false;          // --no-journal: the meter commands record nothing
    bool noBackup = false;           // --no-backup: write and restore do not read the meter first
    bool yes = false;                // --yes: restore asks for no confirmation
    std::int64_t restoreRecord = 0;  // restore N
};

struct ParsedCommandLine {
    CliOptions options;
    std::string error;  // empty when the command line is good
};

// args without the program name. Short options may be bundled (-qo FILE) and take their
// value attached (-oFILE); long ones take it as the next argument or after "=".
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// The command's name as typed ("read"), or "" for none.
const char* commandName(Command command);

// Every command, in the order the tool's help lists them.
std::vector<Command> everyCommand();

// The row of taxiprog-cli's table of a meter command; nullptr for the commands of its own.
const CliCommandRow* cliCommandRowOf(Command command);

// Whether the command talks to a port, and so needs the serial line.
bool usesSerialLine(Command command);

// Whether the command line names several meters, to be run at once (cli/fleet/).
bool namesAFleet(const CliOptions& options);

// One option as its help shows it: "-o, --output ФАЙЛ" and what it does, lines apart.
struct OptionHelp {
    std::string names;
    std::string text;
};

// The options the command takes, in the table's order; every option for Command::NONE.
std::vector<OptionHelp> optionsOf(Command command);

// The Russian help page of one command, with every option it takes and examples; the tool's
// page for Command::NONE. The examples are the platform's own: cmd's on Windows.
std::string commandHelp(Command command);

// "taxiprog-cli VERSION", the project's version.
std::string versionText();

}  // namespace taxi::cli
