// The commands of taxiprog-cli, each from its checked options to its outcome: one folder of
// cli/ for each group of commands, and here the one switch that picks the command.
#pragma once

#include "cli/common/session.h"
#include "cli/file/file_commands.h"
#include "cli/journal/journal_command.h"
#include "cli/meter/meter_commands.h"
#include "cli/meter/restore_command.h"
#include "cli/ports/ports_command.h"
#include "cli/trace/trace_command.h"

namespace taxi::cli {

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
    case Command::TEST: return runTest(session);
    case Command::RESTORE: return runRestore(session);
    case Command::CLOCK:
    case Command::PASSWORD:
        if (session.options.meterCommand) return runMeterCommand(session, meterCommand(*session.options.meterCommand));
        break;
    case Command::TRACE: break;    // run apart: runTrace
    case Command::JOURNAL: break;  // run apart: runJournal
    case Command::NONE: break;
    }
    return endWith(session, ExitCode::BAD_USAGE, "не задана команда");
}

}  // namespace taxi::cli
