#include "journal/journal_process.h"

#include <chrono>
#include <ctime>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

#include "files/paths.h"
#include "journal/journal_time.h"

namespace taxi {

namespace {

#ifdef _WIN32
std::string utf8Of(const wchar_t* text, DWORD size)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), out.data(), bytes, nullptr, nullptr);
    return out;
}
#endif

}  // namespace

JournalEnvironment journalEnvironmentOfProcess()
{
    return {pathFromEnvironment(JOURNAL_VARIABLE), pathFromEnvironment("XDG_DATA_HOME"), pathFromEnvironment("HOME"),
            pathFromEnvironment("LOCALAPPDATA")};
}

std::string processUserName()
{
#ifdef _WIN32
    wchar_t name[256];
    DWORD size = 256;
    if (!GetUserNameW(name, &size) || size == 0) return {};
    return utf8Of(name, size - 1);  // the size counts the terminator
#else
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
    return std::to_string(geteuid());
#endif
}

std::string hostName()
{
#ifdef _WIN32
    wchar_t name[256];
    DWORD size = 256;
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return {};
    return utf8Of(name, size);
#else
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
#endif
}

std::int64_t utcNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int systemUtcOffset(std::int64_t utcMs)
{
    const std::time_t seconds = static_cast<std::time_t>(utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000);
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &seconds) != 0) return 0;
#else
    if (!localtime_r(&seconds, &local)) return 0;
#endif
    // The local clock's reading against the moment itself, whatever the system keeps of its zone.
    const CivilTime shown{
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
    return static_cast<int>((msOf(shown) - static_cast<std::int64_t>(seconds) * 1000) / 60'000);
}

}  // namespace taxi
