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

// The command the options name.
Outcome runCommand(Session& session);

// Whether the command talks to a port, and so needs the serial line.
bool usesSerialLine(Command command);

}  // namespace taxi::cli
