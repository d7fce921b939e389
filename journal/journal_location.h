// Where the workshop journal lives. The rules take the values of the environment as they are
// handed in (the program's entry reads the process's environment), so they hold for any user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace taxi {

inline constexpr const char* JOURNAL_VARIABLE = "TAXIPROG_JOURNAL";
inline constexpr const char* JOURNAL_FILE_NAME = "journal.sqlite";
inline constexpr const char* JOURNAL_FOLDER_NAME = "taxiprog";

// The values that decide the place; nothing for a variable unset or empty.
struct JournalEnvironment {
    std::optional<std::filesystem::path> journal;       // TAXIPROG_JOURNAL
    std::optional<std::filesystem::path> xdgDataHome;   // XDG_DATA_HOME
    std::optional<std::filesystem::path> home;          // HOME
    std::optional<std::filesystem::path> localAppData;  // %LOCALAPPDATA%
};

// Which rules apply: the system's own are the build's (journalLocation below).
enum class JournalSystem { POSIX, WINDOWS };

struct JournalLocation {
    std::filesystem::path path;  // empty when there is none
    std::string failure;         // why there is none, in the operator's words
    bool ownFolder = false;      // the folder is the program's own (made when missing)
};

// TAXIPROG_JOURNAL as given; otherwise on POSIX $XDG_DATA_HOME/taxiprog/journal.sqlite, where
// XDG_DATA_HOME is an absolute path (a relative one is ignored, as the XDG rules say), else
// $HOME/.local/share/taxiprog/journal.sqlite; on Windows %LOCALAPPDATA%\taxiprog\journal.sqlite.
JournalLocation journalLocation(const JournalEnvironment& environment, JournalSystem system);
JournalLocation journalLocation(const JournalEnvironment& environment);

}  // namespace taxi
