#include "files/rescue_copy.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/paths.h"
#include "files/safe_save.h"
#include "files/settings_file.h"

namespace taxi {

namespace fs = std::filesystem;

namespace {

constexpr const char* PROGRAM_FOLDER = "taxiprog";
// Copies made within one second get a number each; past this many the folder is being flooded.
constexpr int MOST_COPIES_IN_A_SECOND = 100;

std::string numbered(const std::string& name, int copy)
{
    if (copy == 1) return name;
    const std::size_t dot = name.rfind('.');
    return name.substr(0, dot) + "-" + std::to_string(copy) + name.substr(dot);
}

}  // namespace

std::optional<std::string> rescueFolder()
{
#ifdef _WIN32
    const std::optional<fs::path> base = pathFromEnvironment("LOCALAPPDATA");
    if (!base || !base->is_absolute()) return std::nullopt;
    return utf8FromPath(*base / PROGRAM_FOLDER);
#else
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
    if (const std::optional<fs::path> data = pathFromEnvironment("XDG_DATA_HOME"); data && data->is_absolute())
        return utf8FromPath(*data / PROGRAM_FOLDER);
    const std::optional<fs::path> home = pathFromEnvironment("HOME");
    if (!home || !home->is_absolute()) return std::nullopt;
    return utf8FromPath(*home / ".local" / "share" / PROGRAM_FOLDER);
#endif
}

std::string rescueFileName(const std::string& standsFor, const LocalTime& made)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d%02d%02d", made.year, made.month, made.day, made.hour,
                  made.minute, made.second);
    return standsFor + "-" + stamp + ".dRk";
}

RescueCopy writeRescueCopy(const DeviceData& block, const std::string& standsFor, const LocalTime& made)
{
    RescueCopy copy;
    const std::optional<std::string> folder = rescueFolder();
    if (!folder) {
        copy.saved = {.failure = SaveFailure::NO_FOLDER, .detail = {}, .link = {}};
        return copy;
    }
    std::error_code error;
    fs::create_directories(pathFromUtf8(*folder), error);
    const std::string text = settingsFileText(block);
    const std::string name = rescueFileName(standsFor, made);
    for (int number = 1; number <= MOST_COPIES_IN_A_SECOND; ++number) {
        const std::string path = utf8FromPath(pathFromUtf8(*folder) / pathFromUtf8(numbered(name, number)));
        bool nameTaken = false;
        copy.saved = saveAsNewFile(path, text, nameTaken);
        if (nameTaken) continue;
        if (copy.saved) copy.path = path;
        return copy;
    }
    copy.saved = {.failure = SaveFailure::SYSTEM_ERROR, .detail = "все имена копий этой секунды заняты", .link = {}};
    return copy;
}

}  // namespace taxi
