// Settings files: one settings block in INI form, the working file "dRk.cfG",
// and what the open and save commands do with files and the document state.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/block_fields.h"
#include "data/captions.h"
#include "files/ini_profile.h"
#include "files/safe_save.h"

namespace taxi {

inline constexpr const char* WORKING_FILE_NAME = "dRk.cfG";
inline constexpr const char* WORKING_FILE_BACKUP_NAME = "dRk.cfG.bak";
inline constexpr const char* LOAD_FAILED_TEXT = "Загрузка данных из файла не произведена";
inline constexpr const char* SAVE_FAILED_TEXT = "Запись данных в файл не произведена";
// The last line of a failed load's message when the working file could not be backed up.
inline constexpr const char* KEPT_AT_EXIT_TEXT = "Файл dRk.cfG при выходе не будет перезаписан";

// What the exit save does with the working file, decided by its load at start-up. UPDATE: its
// keys are written into it (it loaded, or was missing). REPLACE: it failed to load and was
// backed up, so a whole new file takes its place, with the old one's [PORTS]. KEEP: it failed to
// load and no backup could be made: it is left as it is, since it may be the only copy of the
// tariffs it held, and the block goes to a rescue copy (files/exit_save.h).
enum class WorkingFileAtExit { UPDATE, REPLACE, KEEP };

// The working file of a run: where it is, and what its load at start-up decided for the exit
// save. The program's entry makes it once and hands it to the start-up load, the exit save and
// the line's port names; taxiprog-cli's has no start-up directory.
struct WorkingFile {
    // The directory that was current when the program started (UTF-8): the working file and the
    // file dialogs' first folder are always there. Empty: the current directory at each use.
    std::string startupDirectory;
    WorkingFileAtExit atExit = WorkingFileAtExit::UPDATE;
};

struct DeviceData;
struct DocumentState;

// Shows a modal error box (text, caption); the window layer fills it in.
using ErrorReporter = std::function<void(const std::string& text, const std::string& caption)>;

// startupDirectory + "/" + "dRk.cfG" (the current directory when startupDirectory is empty).
std::string workingFilePath(const WorkingFile& workingFile);
// The same for "dRk.cfG.bak".
std::string workingFileBackupPath(const WorkingFile& workingFile);

// Whether a load took the file, and if not, why, in the operator's words.
struct LoadResult {
    bool loaded = false;
    std::string reason;
    operator bool() const { return loaded; }
};

// Reads the file at path (workingFilePath for the working file) into block.
// Fails when a header-line key does not begin with "!" or the file cannot be read.
LoadResult loadSettings(DeviceData& block, const std::string& path);

// Writes block into the file at path (workingFilePath for the working file):
// the block's keys (settingsKeys) in their order, applied in memory and put in place through a
// temporary file and a rename, the read and the rename under one lock so that two saves
// take turns (replaceFileSafely, waiting at most lockPatience for the lock). Fails, saying why,
// when the file could not be written; the old file is then whole.
SaveResult saveSettings(const DeviceData& block, const std::string& path,
                        std::chrono::milliseconds lockPatience = SAVE_LOCK_PATIENCE);

// The block as a file of its keys alone, as a save into a new file writes it.
std::string settingsFileText(const DeviceData& block);

// Why a file that exists is no settings file that can be read, in the operator's words; detail:
// the owner of a foreign link, or the system's message.
std::string unreadableReason(IniUnreadable why, const std::string& detail = {});

// The failure messages, naming the file (as the operator sees its path) and the reason:
// "Загрузка данных из файла не произведена" or "Запись данных в файл не произведена", then
// the file in «», then the reason, each on a line of its own.
std::string loadFailedText(const std::string& path, const std::string& reason);
std::string saveFailedText(const std::string& path, const SaveResult& result);

// The same two steps on a profile held in memory: the load's reads (failing on a bad header-line
// key, with the lines before it stored) and the save's writes of every key in their order.
LoadResult loadSettingsFromProfile(const IniProfile& profile, DeviceData& block);
void writeSettingsToProfile(const DeviceData& block, IniProfile& profile);

// One of the keys of a settings block: where the file keeps it, and which value of the block
// it holds (for a tariff, which of its amounts).
struct SettingsKey {
    std::string section;
    std::string key;
    const BlockField* field;
    int entry;
    const TariffAmount* amount = nullptr;
};

// The keys of a settings block, one for each entry of BLOCK_FIELDS (a tariff: one for each of
// its amounts), in the order a save writes them.
std::vector<SettingsKey> settingsKeys();

// The value a save writes for the key from block.
std::string writtenValue(const DeviceData& block, const SettingsKey& key);

// Whether the profile holds any of the keys of a settings block. An empty file, or a file of
// something else, holds none, and would load as a block of defaults.
bool holdsSettingsKeys(const IniProfile& profile);

// loadSettings of the file at path, and on failure resetDeviceData and the load-failure message.
void loadSettingsOrReset(DeviceData& block, const ErrorReporter& report, const std::string& path);
// The same for the working file at start-up, which also decides workingFile.atExit: when it
// fails to load it is first copied to "dRk.cfG.bak", and the message says where the copy is, or
// that it could not be made and the file is kept at exit; and whether the [PORTS] of the file
// that failed could be read (readPortsSection).
void loadSettingsOrReset(DeviceData& block, const ErrorReporter& report, WorkingFile& workingFile);

// The open command after its dialog was confirmed with path: fileName = path, load or reset, modified = 0.
void openFileConfirmed(const std::string& path, DeviceData& block, DocumentState& document,
                       const ErrorReporter& report);

// The save command after its dialog was confirmed with path. On success fileName = path and
// modified = 0; otherwise the save-failure message, and the document keeps its name and its
// modified flag: the file it names is still the one the block came from.
void saveFileConfirmed(const std::string& path, const DeviceData& block, DocumentState& document,
                       const ErrorReporter& report);

}  // namespace taxi
