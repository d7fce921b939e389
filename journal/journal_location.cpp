#include "journal/journal_location.h"

namespace taxi {

namespace {

JournalLocation inOwnFolder(const std::filesystem::path& base)
{
    return {base / JOURNAL_FOLDER_NAME / JOURNAL_FILE_NAME, {}, true};
}

// XDG_DATA_HOME counts only when it is absolute. Told by its leading "/" rather than by the
// system's path rules, so that the rule reads the same when it is tested on Windows.
bool absoluteOnPosix(const std::filesystem::path& path) { return path.generic_u8string().starts_with(u8'/'); }

}  // namespace

JournalLocation journalLocation(const JournalEnvironment& environment, JournalSystem system)
{
    if (environment.journal) return {*environment.journal, {}, false};
    if (system == JournalSystem::WINDOWS) {
        if (environment.localAppData) return inOwnFolder(*environment.localAppData);
        return {{}, "не задана переменная LOCALAPPDATA", false};
    }
    if (environment.xdgDataHome && absoluteOnPosix(*environment.xdgDataHome))
        return inOwnFolder(*environment.xdgDataHome);
    if (environment.home) return inOwnFolder(*environment.home / ".local" / "share");
    return {{}, "не задана переменная HOME", false};
}

JournalLocation journalLocation(const JournalEnvironment& environment)
{
#ifdef _WIN32
    return journalLocation(environment, JournalSystem::WINDOWS);
#else
    return journalLocation(environment, JournalSystem::POSIX);
#endif
}

}  // namespace taxi
