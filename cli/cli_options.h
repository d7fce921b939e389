// The command line of taxiprog-cli, read into one record and checked before anything is
// opened or sent: a mistake on the command line never reaches the meter.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace taxi::cli {

enum class Command { NONE, PORTS, SHOW, READ, WRITE, VERIFY, DIFF, CLOCK, PASSWORD, TEST };

// Which of the meter's three passwords the password command sets.
enum class PasswordKind { TAXIMETER, SHIFT, ADMIN };

inline constexpr int DEFAULT_TEST_CYCLES = 3;

struct CliOptions {
    Command command = Command::NONE;
    bool help = false;                  // --help: of the tool, or of the command given
    std::vector<std::string> operands;  // the files of show, write, verify and diff
    PasswordKind passwordKind = PasswordKind::TAXIMETER;
    std::optional<int> port;            // --port N, 1..4
    std::optional<std::string> device;  // --device PATH
    std::optional<std::string> passwordFile;
    std::optional<std::string> newPasswordFile;
    std::optional<std::string> output;  // read -o FILE
    bool noVerify = false;
    int cycles = DEFAULT_TEST_CYCLES;
    bool quiet = false;
    bool json = false;
};

struct ParsedCommandLine {
    CliOptions options;
    std::string error;  // empty when the command line is good
};

// args without the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// The command's name as typed ("read"), or "" for none.
const char* commandName(Command command);

}  // namespace taxi::cli
