/*
 * Maps exit codes to fixed words through a switch without a default, which lets a compiler warn of
 * a forgotten enumerator.
 */
#include "cli/exit_codes.h"

namespace taxi::cli {

const char* resultWord(ExitCode code)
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
    // Reached only by a value outside the enumerators.
    return "";
}

}  // namespace taxi::cli
