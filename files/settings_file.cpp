#include "files/settings_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "data/block_fields.h"
#include "data/device_data.h"
#include "files/ini_profile.h"
#include "files/paths.h"
#include "files/safe_save.h"

namespace taxi {

std::string startupDirectory;
bool workingFileKeptAtExit = false;

namespace {

constexpr char HEADER_LINE_MARKER = '!';
// The backup copies whatever the working file holds, even what the loader refuses as too
// large; past this it would cost too much memory, and the working file is kept instead.
constexpr std::uintmax_t LARGEST_BACKUP = 64u * 1024 * 1024;

std::string fileOrWorkingFile(const std::optional<std::string>& path) { return path ? *path : workingFilePath(); }

// "!" then the line as a file keeps it; the marker keeps its leading spaces.
std::string maskValue(const DeviceData& block, int line)
{
    return HEADER_LINE_MARKER + storedHeaderLineText(block, line);
}

std::string sectionOf(const BlockField& field, int entry)
{
    return field.kind == FieldKind::TARIFF ? entryName(field.file.section, field, entry, "") : field.file.section;
}

// The key of an entry other than a tariff's.
std::string keyOf(const BlockField& field, int entry) { return entryName(field.file.key, field, entry, ""); }

// The keys that hold an entry in its section: a tariff's amounts', or the entry's key.
std::vector<std::string> keysOf(const BlockField& field, int entry)
{
    if (field.kind != FieldKind::TARIFF) return {keyOf(field, entry)};
    std::vector<std::string> keys;
    for (const TariffAmount& amount : TARIFF_AMOUNTS) keys.emplace_back(amount.key);
    return keys;
}

// The values of those keys, in their order.
std::vector<std::string> valuesOf(const DeviceData& block, const BlockField& field, int entry)
{
    switch (field.kind) {
    case FieldKind::HEADER_LINE: return {maskValue(block, entry)};
    case FieldKind::TARIFF: {
        std::vector<std::string> values;
        for (const TariffAmount& amount : TARIFF_AMOUNTS)
            values.push_back(std::to_string(block.tariffs[entry].*amount.field));
        return values;
    }
    case FieldKind::SWITCH_ON_TIME:
    case FieldKind::WHOLE_NUMBER: return {std::to_string(field.numbers.read(block, entry))};
    }
    return {};
}

// False, with the entry left as it was, when a header line's key lacks its marker.
bool loadEntry(const IniProfile& profile, const BlockField& field, int entry, DeviceData& block)
{
    const std::string section = sectionOf(field, entry);
    switch (field.kind) {
    case FieldKind::HEADER_LINE: {
        const std::string value = trimTrailingBlanks(profileString(profile, section, keyOf(field, entry), "!"));
        if (value.empty() || value.front() != HEADER_LINE_MARKER) return false;
        storeHeaderLine(block, entry, value.data() + 1, value.size() - 1);
        return true;
    }
    case FieldKind::TARIFF:
        for (const TariffAmount& amount : TARIFF_AMOUNTS)
            block.tariffs[entry].*amount.field = profileInt(profile, section, amount.key, 0);
        return true;
    case FieldKind::SWITCH_ON_TIME:
    case FieldKind::WHOLE_NUMBER:
        field.numbers.store(
            block, entry,
            std::max(profileInt(profile, section, keyOf(field, entry), field.file.missing), field.file.floor));
        return true;
    }
    return true;
}

// The folder of the working file: the start-up directory, or the current one when unset.
std::string workingFolder() { return startupDirectory.empty() ? currentDirectoryUtf8() : startupDirectory; }

// The old file is kept under the backup name before anything can write over it, so the
// tariffs it held are not lost to the reset block. It is always a new file, renamed into place
// whole, over an older backup too; it takes the working file's mode and owner.
bool backUpWorkingFile()
{
    const std::string backup = workingFolder() + "/" + WORKING_FILE_BACKUP_NAME;
    return static_cast<bool>(copyFileSafely(workingFilePath(), backup, LARGEST_BACKUP));
}

// The file's bytes with the block's 44 keys written into them (a new file when there were none).
std::optional<std::string> updatedFile(const DeviceData& block, const std::optional<std::string>& old)
{
    IniProfile profile;
    // A file that exists but cannot be read cannot be updated without losing its other lines.
    if (old && profileOfFileBytes(*old, profile) == IniReadStatus::UNREADABLE) return std::nullopt;
    writeSettingsToProfile(block, profile);
    std::string bytes = serializeIniProfile(profile);
    // What could not be read back is not written; the old file stays as it was.
    if (bytes.size() > LARGEST_SETTINGS_FILE) return std::nullopt;
    return bytes;
}

void report(const ErrorReporter& reporter, const std::string& text)
{
    if (reporter) reporter(text, ERROR_CAPTION);
}

}  // namespace

std::string workingFilePath() { return workingFolder() + "/" + WORKING_FILE_NAME; }

bool loadSettingsFromProfile(const IniProfile& profile, DeviceData& block)
{
    for (const BlockField* field : BLOCK_FIELDS)
        for (int entry = 0; entry < field->count; ++entry)
            if (!loadEntry(profile, *field, entry, block)) return false;
    return true;
}

void writeSettingsToProfile(const DeviceData& block, IniProfile& profile)
{
    for (const BlockField* field : BLOCK_FIELDS)
        for (int entry = 0; entry < field->count; ++entry) {
            const std::string section = sectionOf(*field, entry);
            const std::vector<std::string> keys = keysOf(*field, entry);
            const std::vector<std::string> values = valuesOf(block, *field, entry);
            for (std::size_t i = 0; i < keys.size(); ++i) setProfileString(profile, section, keys[i], values[i]);
        }
}

bool holdsSettingsKeys(const IniProfile& profile)
{
    for (const BlockField* field : BLOCK_FIELDS)
        for (int entry = 0; entry < field->count; ++entry)
            for (const std::string& key : keysOf(*field, entry))
                if (profileHasKey(profile, sectionOf(*field, entry), key)) return true;
    return false;
}

bool loadSettings(DeviceData& block, const std::optional<std::string>& path)
{
    IniProfile profile;
    // A missing file is no failure: every key takes its default.
    if (readIniProfile(fileOrWorkingFile(path), profile) == IniReadStatus::UNREADABLE) return false;
    return loadSettingsFromProfile(profile, block);
}

std::string saveFailureReason(const SaveResult& result)
{
    switch (result.failure) {
    case SaveFailure::FOLDER_NOT_WRITABLE: return FOLDER_NOT_WRITABLE_TEXT;
    case SaveFailure::FOREIGN_LINK: return FOREIGN_LINK_TEXT;
    case SaveFailure::NONE:
    case SaveFailure::UNKNOWN: break;
    }
    return {};
}

std::string saveFailedText(const SaveResult& result)
{
    const std::string reason = saveFailureReason(result);
    return reason.empty() ? SAVE_FAILED_TEXT : std::string(SAVE_FAILED_TEXT) + "\n" + reason;
}

SaveResult saveSettings(const DeviceData& block, const std::optional<std::string>& path)
{
    return replaceFileSafely(fileOrWorkingFile(path), LARGEST_SETTINGS_FILE,
                             [&block](const std::optional<std::string>& old) { return updatedFile(block, old); });
}

void loadSettingsOrReset(DeviceData& block, const ErrorReporter& reporter, const std::optional<std::string>& path)
{
    const bool loaded = loadSettings(block, path);
    if (!path) workingFileKeptAtExit = !loaded && !backUpWorkingFile();
    if (loaded) return;
    resetDeviceData(block);
    report(reporter, LOAD_FAILED_TEXT);
    if (!path && workingFileKeptAtExit) report(reporter, BACKUP_FAILED_TEXT);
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
    document.fileName = path;
    const SaveResult saved = saveSettings(block, path);
    if (saved) {
        document.modified = false;
        return;
    }
    report(reporter, saveFailedText(saved));
}

void saveWorkingFileAtExit(const DeviceData& block, const ErrorReporter& reporter)
{
    if (workingFileKeptAtExit) {
        report(reporter, SAVE_FAILED_TEXT);
        return;
    }
    const SaveResult saved = saveSettings(block);
    if (!saved) report(reporter, saveFailedText(saved));
}

}  // namespace taxi
