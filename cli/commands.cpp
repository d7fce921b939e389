#include "cli/commands.h"

namespace taxi::cli {

Outcome runCommand(Session& session)
{
    switch (session.options.command) {
    case Command::Ports: return runPorts(session);
    case Command::Show: return runShow(session);
    case Command::Diff: return runDiff(session);
    case Command::Read: return runRead(session);
    case Command::Write: return runWrite(session);
    case Command::Verify: return runVerify(session);
    case Command::Clock: return runClock(session);
    case Command::Password: return runPassword(session);
    case Command::Test: return runTest(session);
    case Command::None: break;
    }
    return endWith(session, ExitCode::BadUsage, "не задана команда");
}

bool usesSerialLine(Command command) { return command != Command::Show && command != Command::Diff; }

}  // namespace taxi::cli
