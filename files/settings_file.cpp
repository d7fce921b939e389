#include "files/settings_file.h"

#include <algorithm>
#include <vector>

#include "data/block_fields.h"
#include "data/device_data.h"
#include "files/ini_profile.h"
#include "files/paths.h"
#include "files/safe_save.h"

namespace taxi {

namespace {

constexpr char HEADER_LINE_MARKER = '!';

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

// Why an old file's bytes cannot be updated, or the updated bytes cannot be written.
SaveFailure updateRefusal(IniUnreadable why)
{
    switch (why) {
    case IniUnreadable::UTF16: return SaveFailure::UTF16;
    case IniUnreadable::NUL_BYTE: return SaveFailure::NUL_BYTE;
    default: return SaveFailure::TOO_LARGE;
    }
}

// The file's bytes with the block's keys written into them (a new file when there were none);
// nothing, with the reason in refusal, when they cannot be.
std::optional<std::string> updatedFile(const DeviceData& block, const std::optional<std::string>& old,
                                       SaveFailure& refusal)
{
    IniProfile profile;
    // A file that exists but cannot be read cannot be updated without losing its other lines.
    if (old && profileOfFileBytes(*old, profile) == IniReadStatus::UNREADABLE) {
        refusal = updateRefusal(old->size() > LARGEST_SETTINGS_FILE ? IniUnreadable::TOO_LARGE : whyNoByteText(*old));
        return std::nullopt;
    }
    writeSettingsToProfile(block, profile);
    std::string bytes = serializeIniProfile(profile);
    // What could not be read back is not written; the old file stays as it was.
    if (bytes.size() > LARGEST_SETTINGS_FILE) {
        refusal = SaveFailure::TOO_LARGE;
        return std::nullopt;
    }
    return bytes;
}

// Why a header line's key stops the load.
std::string badMarkerReason(const BlockField& field, int entry)
{
    return "ключ " + keyOf(field, entry) + ": нет знака «!» в начале строки клише";
}

std::string quoted(const std::string& path) { return "«" + displayPath(path) + "»"; }

}  // namespace

LoadResult loadSettingsFromProfile(const IniProfile& profile, DeviceData& block)
{
    for (const BlockField* field : BLOCK_FIELDS)
        for (int entry = 0; entry < field->count; ++entry)
            if (!loadEntry(profile, *field, entry, block)) return {false, badMarkerReason(*field, entry)};
    return {true, {}};
}

std::vector<SettingsKey> settingsKeys()
{
    std::vector<SettingsKey> keys;
    for (const BlockField* field : BLOCK_FIELDS)
        for (int entry = 0; entry < field->count; ++entry) {
            if (field->kind != FieldKind::TARIFF) {
                keys.push_back({sectionOf(*field, entry), keyOf(*field, entry), field, entry});
                continue;
            }
            for (const TariffAmount& amount : TARIFF_AMOUNTS)
                keys.push_back({sectionOf(*field, entry), amount.key, field, entry, &amount});
        }
    return keys;
}

std::string writtenValue(const DeviceData& block, const SettingsKey& key)
{
    switch (key.field->kind) {
    case FieldKind::HEADER_LINE: return maskValue(block, key.entry);
    case FieldKind::TARIFF: return std::to_string(block.tariffs[key.entry].*key.amount->field);
    case FieldKind::SWITCH_ON_TIME:
    case FieldKind::WHOLE_NUMBER: break;
    }
    return std::to_string(key.field->numbers.read(block, key.entry));
}

void writeSettingsToProfile(const DeviceData& block, IniProfile& profile)
{
    for (const SettingsKey& key : settingsKeys()) setProfileString(profile, key.section, key.key, writtenValue(block, key));
}

bool holdsSettingsKeys(const IniProfile& profile)
{
    for (const SettingsKey& key : settingsKeys())
        if (profileHasKey(profile, key.section, key.key)) return true;
    return false;
}

LoadResult loadSettings(DeviceData& block, const std::string& path)
{
    IniProfile profile;
    IniUnreadable why = IniUnreadable::NONE;
    std::string detail;
    // A missing file is no failure: every key takes its default.
    if (readIniProfile(path, profile, why, &detail) == IniReadStatus::UNREADABLE)
        return {false, unreadableReason(why, detail)};
    return loadSettingsFromProfile(profile, block);
}

SaveResult saveSettings(const DeviceData& block, const std::string& path, std::chrono::milliseconds lockPatience)
{
    SaveFailure refusal = SaveFailure::CONTENT_REFUSED;
    SaveResult saved = replaceFileSafely(
        path, LARGEST_SETTINGS_FILE,
        [&](const std::optional<std::string>& old) { return updatedFile(block, old, refusal); }, lockPatience);
    if (saved.failure == SaveFailure::CONTENT_REFUSED) saved.failure = refusal;
    return saved;
}

std::string settingsFileText(const DeviceData& block)
{
    IniProfile profile;
    writeSettingsToProfile(block, profile);
    return serializeIniProfile(profile);
}

std::string unreadableReason(IniUnreadable why, const std::string& detail)
{
    switch (why) {
    case IniUnreadable::NO_ACCESS: return "нет доступа";
    case IniUnreadable::FOLDER: return "это папка";
    case IniUnreadable::NOT_A_FILE: return "это не обычный файл";
    case IniUnreadable::TOO_LARGE: return "файл больше 1 МиБ";
    case IniUnreadable::UTF16: return "файл в UTF-16";
    case IniUnreadable::NUL_BYTE: return "в файле есть байт NUL";
    case IniUnreadable::FOREIGN_LINK:
        return std::string(FOREIGN_LINK_TEXT) + (detail.empty() ? "" : " (" + detail + ")");
    case IniUnreadable::READ_ERROR:
    case IniUnreadable::NONE: break;
    }
    return detail.empty() ? "ошибка чтения" : detail;
}

std::string loadFailedText(const std::string& path, const std::string& reason)
{
    return std::string(LOAD_FAILED_TEXT) + "\n" + quoted(path) + "\n" + reason;
}

std::string saveFailedText(const std::string& path, const SaveResult& result)
{
    return std::string(SAVE_FAILED_TEXT) + "\n" + quoted(path) + "\n" + saveFailureReason(result);
}

}  // namespace taxi
