// The exit status of taxiprog-cli: fixed, listed in --help, so that a script can tell what
// went wrong without reading the Russian messages.
#pragma once

namespace taxi::cli {

enum class ExitCode {
    SUCCESS = 0,
    DIFFERENCES = 1,  // the meter, or the second file, holds something else
    BAD_USAGE = 2,    // a bad command line, password or file; standard output not written
    PORT_CLOSED = 3,  // the port does not open
    NO_ANSWER = 4,    // the meter did not answer
    REFUSED = 5,      // wrong password, shift open, bad data
    CANCELLED = 6,    // Ctrl+C, or SIGTERM, SIGHUP, SIGQUIT
};

inline int exitStatus(ExitCode code) { return static_cast<int>(code); }

// The word for the code in the --json summary's "result".
constexpr const char* resultWord(ExitCode code)
{
    switch (code) {
    case ExitCode::SUCCESS: return "ok";
    case ExitCode::DIFFERENCES: return "different";
    case ExitCode::BAD_USAGE: return "bad-usage";
    case ExitCode::PORT_CLOSED: return "port-closed";
    case ExitCode::NO_ANSWER: return "no-answer";
    case ExitCode::REFUSED: return "refused";
    case ExitCode::CANCELLED: return "cancelled";
    }
    return "";
}

}  // namespace taxi::cli
