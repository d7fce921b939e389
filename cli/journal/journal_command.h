// The journal's commands, which only read the journal and print their own lines.
#pragma once

#include <cstdint>

#include "cli/common/cli_options.h"
#include "journal/journal_location.h"
#include "journal/journal_time.h"

namespace taxi::cli {

// What they take from the system, the program's entry hands in: the environment that places
// the journal, the local zone the times show in, and now.
struct JournalSurroundings {
    JournalEnvironment environment;
    UtcOffsetAt zone;
    std::int64_t nowMs = 0;
};
int runJournal(const CliOptions& options, const JournalSurroundings& surroundings);

}  // namespace taxi::cli
