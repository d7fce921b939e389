// An INI profile reader and writer with the rules of the Windows private-profile
// functions: names without regard to case, the value after the first "=", trimmed,
// the first of duplicated sections or keys wins, update in place, CR LF on write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taxi {

// A file held as its lines (without line ends), read once, changed in memory, written once.
struct IniProfile {
    std::vector<std::string> lines;
};

// Reads the file at path. Nothing when the file does not exist: an empty profile.
// Nothing either when it exists but cannot be read (a folder, no permission): the caller decides.
enum class IniReadStatus { Read, Missing, Unreadable };
IniReadStatus readIniProfile(const std::string& path, IniProfile& profile);
IniProfile parseIniProfile(std::string_view bytes);

// A text value: the key's value cut to 199 bytes, or the default.
std::string profileString(const IniProfile& profile, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// A number value: optional sign and decimal digits, or "0x" and hex digits, up to the first other
// character, wrapping modulo 2^32; the default when the key is missing or its value empty.
std::int32_t profileInt(const IniProfile& profile, std::string_view section, std::string_view key,
                        std::int32_t defaultValue);

// Creates or replaces one key: in place when present, at the end of its section when missing,
// a new section at the end of the file when the section is missing.
void setProfileString(IniProfile& profile, std::string_view section, std::string_view key, std::string_view value);

// The whole profile as bytes, every line ending CR LF.
std::string serializeIniProfile(const IniProfile& profile);

// A file-system path from UTF-8 text, so names outside ASCII open on every platform.
std::filesystem::path pathFromUtf8(std::string_view utf8);

}  // namespace taxi
