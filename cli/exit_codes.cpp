#include "cli/exit_codes.h"

namespace taxi::cli {

const char* resultWord(ExitCode code)
{
    switch (code) {
    case ExitCode::Success: return "ok";
    case ExitCode::Differences: return "different";
    case ExitCode::BadUsage: return "bad-usage";
    case ExitCode::PortClosed: return "port-closed";
    case ExitCode::NoAnswer: return "no-answer";
    case ExitCode::Refused: return "refused";
    case ExitCode::Cancelled: return "cancelled";
    }
    return "";
}

}  // namespace taxi::cli
