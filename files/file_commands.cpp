// The working file's place and its load at start-up (with its backup), and what the open and
// save commands do with files and the document state.
#include <cstdint>

#include "data/device_data.h"
#include "files/paths.h"
#include "files/ports_section.h"
#include "files/safe_save.h"
#include "files/settings_file.h"

namespace taxi {

namespace {

// The backup copies whatever the working file holds, even what the loader refuses as too
// large; past this it would cost too much memory, and the working file is kept instead.
constexpr std::uintmax_t LARGEST_BACKUP = 64u * 1024 * 1024;

// The folder of the working file: the start-up directory, or the current one when unset.
std::string workingFolder(const WorkingFile& workingFile)
{
    return workingFile.startupDirectory.empty() ? currentDirectoryUtf8() : workingFile.startupDirectory;
}

void report(const ErrorReporter& reporter, const std::string& text)
{
    if (reporter) reporter(text, ERROR_CAPTION);
}

// The old file is kept under the backup name before anything can write over it, so the
// tariffs it held are not lost to the reset block. It is always a new file, renamed into place
// whole, over an older backup too; it takes the working file's mode and owner.
SaveResult backUpWorkingFile(const WorkingFile& workingFile)
{
    return copyFileSafely(workingFilePath(workingFile), workingFileBackupPath(workingFile), LARGEST_BACKUP);
}

// What a failed load of the working file says besides its reason: where its backup is, or why
// there is none; and that its port mapping is lost, when it is.
std::string afterWorkingFileFailed(const WorkingFile& workingFile, const SaveResult& backup)
{
    std::string text;
    const std::string backupPath = workingFileBackupPath(workingFile);
    if (backup)
        text = "\nПрежний файл сохранен как «" + displayPath(backupPath) + "»";
    else
        text = "\nРезервная копия «" + displayPath(backupPath) + "» не создана: " + saveFailureReason(backup) + "\n" +
               KEPT_AT_EXIT_TEXT;
    if (!portsSectionReadable(workingFilePath(workingFile)))
        text += "\nРаздел [PORTS] не прочитан: порты выбираются по списку системы";
    return text;
}

}  // namespace

std::string workingFilePath(const WorkingFile& workingFile)
{
    return workingFolder(workingFile) + "/" + WORKING_FILE_NAME;
}

std::string workingFileBackupPath(const WorkingFile& workingFile)
{
    return workingFolder(workingFile) + "/" + WORKING_FILE_BACKUP_NAME;
}

void loadSettingsOrReset(DeviceData& block, const ErrorReporter& reporter, const std::string& path)
{
    const LoadResult loaded = loadSettings(block, path);
    if (loaded) return;
    resetDeviceData(block);
    report(reporter, loadFailedText(path, loaded.reason));
}

void loadSettingsOrReset(DeviceData& block, const ErrorReporter& reporter, WorkingFile& workingFile)
{
    const std::string path = workingFilePath(workingFile);
    const LoadResult loaded = loadSettings(block, path);
    workingFile.atExit = WorkingFileAtExit::UPDATE;
    if (loaded) return;
    resetDeviceData(block);
    const SaveResult backup = backUpWorkingFile(workingFile);
    workingFile.atExit = backup ? WorkingFileAtExit::REPLACE : WorkingFileAtExit::KEEP;
    report(reporter, loadFailedText(path, loaded.reason) + afterWorkingFileFailed(workingFile, backup));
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
