// The exit status of taxiprog-cli: fixed, listed in --help, so that a script can tell what
// went wrong without reading the Russian messages.
#pragma once

namespace taxi::cli {

enum class ExitCode {
    Success = 0,
    Differences = 1,   // the meter, or the second file, holds something else
    BadUsage = 2,      // a bad command line, password or file
    PortClosed = 3,    // the port does not open
    NoAnswer = 4,      // the meter did not answer
    Refused = 5,       // wrong password, shift open, bad data
    Cancelled = 6,     // Ctrl+C
};

inline int exitStatus(ExitCode code) { return static_cast<int>(code); }

// The word for the code in the --json summary's "result".
const char* resultWord(ExitCode code);

}  // namespace taxi::cli
