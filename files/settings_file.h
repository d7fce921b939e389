// Settings files: one settings block in INI form, the working file "dRk.cfG",
// and what the open and save commands do with files and the document state.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "data/captions.h"
#include "files/safe_save.h"

namespace taxi {

inline constexpr const char* WORKING_FILE_NAME = "dRk.cfG";
inline constexpr const char* WORKING_FILE_BACKUP_NAME = "dRk.cfG.bak";
inline constexpr const char* LOAD_FAILED_TEXT = "Загрузка данных из файла не произведена";
inline constexpr const char* SAVE_FAILED_TEXT = "Запись данных в файл не произведена";
// The second line of the save-failure message when the folder refused the new file.
inline constexpr const char* FOLDER_NOT_WRITABLE_TEXT = "Нет прав на запись в папку";
// Its second line when a link of another user stands at the file's name.
inline constexpr const char* FOREIGN_LINK_TEXT = "ссылка другого пользователя";
inline constexpr const char* BACKUP_FAILED_TEXT =
    "Резервная копия dRk.cfG.bak не создана\nФайл dRk.cfG при выходе не будет перезаписан";

// The directory that was current when the program started (UTF-8). Program entry sets it
// once; the working file and the file dialogs' first folder are always there.
extern std::string startupDirectory;

// Set when the working file failed to load and no backup of it could be made: the exit save
// then leaves it as it is, since it may be the only copy of the tariffs it held.
extern bool workingFileKeptAtExit;

struct DeviceData;
struct DocumentState;
struct IniProfile;

// Shows a modal error box (text, caption); the window layer fills it in.
using ErrorReporter = std::function<void(const std::string& text, const std::string& caption)>;

// startupDirectory + "/" + "dRk.cfG" (the current directory when startupDirectory is empty).
std::string workingFilePath();

// Reads the file (the working file when no path is given) into block.
// False when a header-line key does not begin with "!" or the file cannot be read.
bool loadSettings(DeviceData& block, const std::optional<std::string>& path = std::nullopt);

// Writes block into the file (the working file when no path is given):
// the 44 keys in their order, applied in memory and put in place through a
// temporary file and a rename, the read and the rename under one lock so that two saves
// take turns (replaceFileSafely). False when the file could not be written; the old file is then whole.
SaveResult saveSettings(const DeviceData& block, const std::optional<std::string>& path = std::nullopt);

// Why a save failed, in the operator's words, where it is known; empty otherwise.
std::string saveFailureReason(const SaveResult& result);

// The save-failure message, with the reason as its second line where one is known.
std::string saveFailedText(const SaveResult& result);

// The same two steps on a profile held in memory: the load's reads (false on a bad header-line
// key, with the lines before it stored) and the save's 44 writes in their order.
bool loadSettingsFromProfile(const IniProfile& profile, DeviceData& block);
void writeSettingsToProfile(const DeviceData& block, IniProfile& profile);

// Whether the profile holds any of the 44 keys of a settings block. An empty file, or a file of
// something else, holds none, and would load as a block of defaults.
bool holdsSettingsKeys(const IniProfile& profile);

// loadSettings, and on failure resetDeviceData and the load-failure message.
// When the working file fails to load it is first copied to "dRk.cfG.bak"; when that cannot be
// done, a second message says so and the working file is kept as it is at exit.
void loadSettingsOrReset(DeviceData& block, const ErrorReporter& report,
                         const std::optional<std::string>& path = std::nullopt);

// The open command after its dialog was confirmed with path: fileName = path, load or reset, modified = 0.
void openFileConfirmed(const std::string& path, DeviceData& block, DocumentState& document,
                       const ErrorReporter& report);

// The save command after its dialog was confirmed with path: fileName = path, save;
// modified = 0 on success, otherwise the save-failure message and modified stays.
void saveFileConfirmed(const std::string& path, const DeviceData& block, DocumentState& document,
                       const ErrorReporter& report);

// The working-file save at exit; shows the save-failure message when it cannot write, or when
// the working file is kept (workingFileKeptAtExit).
void saveWorkingFileAtExit(const DeviceData& block, const ErrorReporter& report);

}  // namespace taxi
