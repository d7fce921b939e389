#include "files/exit_save.h"

#include <optional>

#include "files/ini_profile.h"
#include "files/paths.h"
#include "files/ports_section.h"
#include "files/safe_save.h"
#include "files/settings_file.h"

namespace taxi {

namespace {

// A whole new working file: the old one's [PORTS], so that the port mapping outlives the failed
// load, then the block's keys. What else the old file held is in its backup.
std::string wholeWorkingFile(const DeviceData& block, const std::optional<std::string>& old)
{
    IniProfile profile;
    if (old) {
        const std::vector<std::string> ports = portsSectionLines(*old);
        std::string section = ports.empty() ? "" : "[PORTS]\r\n";
        for (const std::string& line : ports) section += line + "\r\n";
        profile = parseIniProfile(section);
    }
    writeSettingsToProfile(block, profile);
    return serializeIniProfile(profile);
}

SaveResult saveWhole(const std::string& path, const DeviceData& block, std::chrono::milliseconds lockPatience)
{
    return replaceFileSafely(
        path, LARGEST_SETTINGS_FILE,
        [&block](const std::optional<std::string>& old) {
            return std::optional<std::string>(wholeWorkingFile(block, old));
        },
        lockPatience);
}

SaveResult saveAsTheLoadDecided(const WorkingFile& workingFile, const DeviceData& block,
                                std::chrono::milliseconds lockPatience)
{
    const std::string path = workingFilePath(workingFile);
    switch (workingFile.atExit) {
    case WorkingFileAtExit::UPDATE: return saveSettings(block, path, lockPatience);
    case WorkingFileAtExit::REPLACE: return saveWhole(path, block, lockPatience);
    case WorkingFileAtExit::KEEP: break;
    }
    return {.failure = SaveFailure::KEPT, .detail = {}, .link = {}};
}

std::string quoted(const std::string& path) { return "«" + displayPath(path) + "»"; }

}  // namespace

ExitSave saveWorkingFileAtExit(const WorkingFile& workingFile, const DeviceData& block, const LocalTime& now,
                               std::chrono::milliseconds lockPatience)
{
    ExitSave save;
    save.workingFile = workingFilePath(workingFile);
    save.saved = saveAsTheLoadDecided(workingFile, block, lockPatience);
    if (!save.saved) save.rescue = writeRescueCopy(block, WORKING_FILE_NAME, now);
    return save;
}

std::string exitSaveFailedText(const ExitSave& save)
{
    std::string text = saveFailedText(save.workingFile, save.saved);
    if (save.rescue.saved)
        text += "\nДанные сохранены в файле\n" + quoted(save.rescue.path);
    else
        text += "\nЗапасная копия данных не создана: " + saveFailureReason(save.rescue.saved);
    return text;
}

std::string exitSaveFailedLine(const ExitSave& save)
{
    std::string line = std::string(SAVE_FAILED_TEXT) + ": " + quoted(save.workingFile) + ": " +
                       saveFailureReason(save.saved) + "; ";
    if (save.rescue.saved)
        line += "данные сохранены в " + quoted(save.rescue.path);
    else
        line += "запасная копия данных не создана: " + saveFailureReason(save.rescue.saved);
    return line;
}

}  // namespace taxi
