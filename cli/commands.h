// The commands of taxiprog-cli, each from its checked options to its outcome.
#pragma once

#include "cli/session.h"

namespace taxi::cli {

Outcome runPorts(Session& session);
Outcome runShow(Session& session);
Outcome runDiff(Session& session);
Outcome runRead(Session& session);
Outcome runWrite(Session& session);
Outcome runVerify(Session& session);
Outcome runClock(Session& session);
Outcome runPassword(Session& session);
Outcome runTest(Session& session);

// The trace command prints its own JSON, so it runs apart from the summary of the others.
int runTrace(const CliOptions& options);

// The command the options name.
inline Outcome runCommand(Session& session)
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
    case Command::TRACE: break;  // run apart: runTrace
    case Command::NONE: break;
    }
    return endWith(session, ExitCode::BAD_USAGE, "не задана команда");
}

}  // namespace taxi::cli
