// The commands of taxiprog-cli, each from its checked options to its outcome.
#pragma once

#include "cli/session.h"
#include "journal/journal_location.h"
#include "journal/journal_time.h"

namespace taxi::cli {

Outcome runPorts(Session& session);
Outcome runShow(Session& session);
Outcome runDiff(Session& session);
Outcome runRead(Session& session);
Outcome runWrite(Session& session);
Outcome runVerify(Session& session);
Outcome runTest(Session& session);
// A meter command that its row describes whole: its prompts, its exchange and its texts (the
// date and time, the passwords).
Outcome runMeterCommand(Session& session, const MeterCommandRow& command);

// The trace command prints its own JSON, so it runs apart from the summary of the others.
int runTrace(const CliOptions& options);

// The journal's commands, which only read the journal, print their own lines too. What they take
// from the system, the program's entry hands in: the environment that places the journal, the
// local zone the times show in, and now.
struct JournalSurroundings {
    JournalEnvironment environment;
    UtcOffsetAt zone;
    std::int64_t nowMs = 0;
};
int runJournal(const CliOptions& options, const JournalSurroundings& surroundings);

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
