// The working file's place and its load at start-up (with its backup), and what the open and
// save commands do with files and the document state.
#include <cstdint>

#include "data/device_data.h"
#include "files/paths.h"
#include "files/ports_section.h"
#include "files/safe_save.h"
#include "files/settings_file.h"

namespace taxi {

std::string startupDirectory;
WorkingFileAtExit workingFileAtExit = WorkingFileAtExit::UPDATE;

namespace {

// The backup copies whatever the working file holds, even what the loader refuses as too
// large; past this it would cost too much memory, and the working file is kept instead.
constexpr std::uintmax_t LARGEST_BACKUP = 64u * 1024 * 1024;

// The folder of the working file: the start-up directory, or the current one when unset.
std::string workingFolder() { return startupDirectory.empty() ? currentDirectoryUtf8() : startupDirectory; }

void report(const ErrorReporter& reporter, const std::string& text)
{
    if (reporter) reporter(text, ERROR_CAPTION);
}

// The old file is kept under the backup name before anything can write over it, so the
// tariffs it held are not lost to the reset block. It is always a new file, renamed into place
// whole, over an older backup too; it takes the working file's mode and owner.
SaveResult backUpWorkingFile() { return copyFileSafely(workingFilePath(), workingFileBackupPath(), LARGEST_BACKUP); }

// What a failed load of the working file says besides its reason: where its backup is, or why
// there is none; and that its port mapping is lost, when it is.
std::string afterWorkingFileFailed(const SaveResult& backup)
{
    std::string text;
    if (backup)
        text = "\nПрежний файл сохранен как «" + displayPath(workingFileBackupPath()) + "»";
    else
        text = "\nРезервная копия «" + displayPath(workingFileBackupPath()) + "» не создана: " +
               saveFailureReason(backup) + "\n" + KEPT_AT_EXIT_TEXT;
    if (!portsSectionReadable(workingFilePath()))
        text += "\nРаздел [PORTS] не прочитан: порты выбираются по списку системы";
    return text;
}

}  // namespace

std::string workingFilePath() { return workingFolder() + "/" + WORKING_FILE_NAME; }
std::string workingFileBackupPath() { return workingFolder() + "/" + WORKING_FILE_BACKUP_NAME; }

void loadSettingsOrReset(DeviceData& block, const ErrorReporter& reporter, const std::optional<std::string>& path)
{
    const LoadResult loaded = loadSettings(block, path);
    if (!path) workingFileAtExit = WorkingFileAtExit::UPDATE;
    if (loaded) return;
    resetDeviceData(block);
    const std::string file = path ? *path : workingFilePath();
    std::string text = loadFailedText(file, loaded.reason);
    if (!path) {
        const SaveResult backup = backUpWorkingFile();
        workingFileAtExit = backup ? WorkingFileAtExit::REPLACE : WorkingFileAtExit::KEEP;
        text += afterWorkingFileFailed(backup);
    }
    report(reporter, text);
}

void openFileConfirmed(const std::string& path, DeviceData& block, DocumentState& document,
                       const ErrorReporter& reporter)
{
    document.fileName = path;
    loadSettingsOrReset(block, reporter, path);
    document.modified = false;
}

void saveFileConfirmed(const std::string& path, const DeviceData& block, DocumentState& document,
                       const ErrorReporter& reporter)
{
    const SaveResult saved = saveSettings(block, path);
    if (!saved) {
        report(reporter, saveFailedText(path, saved));
        return;
    }
    document.fileName = path;
    document.modified = false;
}

}  // namespace taxi
