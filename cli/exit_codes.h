// The exit status of taxiprog-cli: fixed, listed in --help, so that a script can tell what
// went wrong without reading the Russian messages.
#pragma once

namespace taxi::cli {

enum class ExitCode {
    SUCCESS = 0,
    DIFFERENCES = 1,  // the meter, or the second file, holds something else
    BAD_USAGE = 2,    // a bad command line, password or file
    PORT_CLOSED = 3,  // the port does not open
    NO_ANSWER = 4,    // the meter did not answer
    REFUSED = 5,      // wrong password, shift open, bad data
    CANCELLED = 6,    // Ctrl+C
};

inline int exitStatus(ExitCode code) { return static_cast<int>(code); }

// The word for the code in the --json summary's "result".
const char* resultWord(ExitCode code);

}  // namespace taxi::cli
