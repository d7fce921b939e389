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

// The meter commands with a flow of their own; every other runs whole as its rows say.
struct OwnFlow {
    MeterCommand command;
    Outcome (*run)(Session&);
};
inline constexpr OwnFlow OWN_FLOWS[] = {
    {MeterCommand::READ, runRead},
    {MeterCommand::WRITE, runWrite},
    {MeterCommand::LINK_TEST, runTest},
};

inline Outcome runMeter(Session& session, MeterCommand command)
{
    for (const OwnFlow& flow : OWN_FLOWS)
        if (flow.command == command) return flow.run(session);
    return runMeterCommand(session, meterCommand(command));
}

// The command the options name.
inline Outcome runCommand(Session& session)
{
    if (session.options.meterCommand) return runMeter(session, *session.options.meterCommand);
    switch (session.options.command) {
    case Command::PORTS: return runPorts(session);
    case Command::SHOW: return runShow(session);
    case Command::DIFF: return runDiff(session);
    case Command::VERIFY: return runVerify(session);
    case Command::RESTORE: return runRestore(session);
    case Command::TRACE: break;    // run apart: runTrace
    case Command::JOURNAL: break;  // run apart: runJournal
    case Command::NONE: break;
    }
    return endWith(session, ExitCode::BAD_USAGE, "не задана команда");
}

}  // namespace taxi::cli
