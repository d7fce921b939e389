/*
 * Sends a run to the runner of its parsed command and hands the runner's outcome back unchanged.
 */
#include "cli/commands.h"

namespace taxi::cli {

Outcome runCommand(Session& session)
{
    switch (session.options.command) {
    case Command::PORTS: return runPorts(session);
    case Command::SHOW: return runShow(session);
    case Command::DIFF: return runDiff(session);
    case Command::READ: return runRead(session);
    case Command::WRITE: return runWrite(session);
    case Command::VERIFY: return runVerify(session);
    case Command::CLOCK: return runClock(session);
    case Command::PASSWORD: return runPassword(session);
    case Command::TEST: return runTest(session);
    case Command::NONE: break;
    }
    // Also reached by a value with no case above, so every path gives an outcome.
    return endWith(session, ExitCode::BAD_USAGE, "не задана команда");
}

// Written as an exclusion: a new command counts as using the line until it is named here.
bool usesSerialLine(Command command) { return command != Command::SHOW && command != Command::DIFF; }

}  // namespace taxi::cli
