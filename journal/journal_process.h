// What a program's entry hands the journal from the system it runs on: the environment that
// places the journal, the user and the computer a record names, the clock and the local zone.
// Only the programs' entries call these; the journal's rules take the values they give.
#pragma once

#include <cstdint>
#include <string>

#include "journal/journal_location.h"

namespace taxi {

// TAXIPROG_JOURNAL, XDG_DATA_HOME, HOME and LOCALAPPDATA of this process.
JournalEnvironment journalEnvironmentOfProcess();

// The name of the user this process runs as, and of this computer (UTF-8); "" when unknown.
std::string processUserName();
std::string hostName();

// Now, in milliseconds from 1970 (UTC).
std::int64_t utcNowMs();

// The system's local zone: its offset from UTC in minutes at a moment (UtcOffsetAt).
int systemUtcOffset(std::int64_t utcMs);

}  // namespace taxi
