// An INI profile reader and writer with the rules of the Windows private-profile
// functions: names without regard to case, the value after the first "=", trimmed,
// the first of duplicated sections or keys wins, update in place, CR LF on write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taxi {

// The largest settings file that is read or written. A real one is about 1 KB; a file past this
// is not one, and refusing it keeps what a load or a save may cost in memory small.
inline constexpr std::size_t LARGEST_SETTINGS_FILE = 1024 * 1024;

// A file held as its bytes, once, and where each of its lines begins. A line runs from its start
// to the next CR or LF (CR LF is one line end) or to the end of the text, so a line never holds a
// line end. A write adds the text of its new line at the end of text and points the line there:
// every line that no write touches keeps its bytes, and the lines cost four bytes each.
struct IniProfile {
    std::string text;
    std::vector<std::uint32_t> lineStarts;
    std::vector<std::uint32_t> headerLines;  // the lines that are section headers, as indexes into lineStarts
    bool byteOrderMark = false;              // the file began with the UTF-8 one, which a write keeps
};

// Reads the file at path. Missing: an empty profile. Unreadable: it exists but is no settings file
// that can be read (a folder, a pipe, no permission, past LARGEST_SETTINGS_FILE, UTF-16, a NUL
// byte, another user's link at its name); the caller decides.
enum class IniReadStatus { READ, MISSING, UNREADABLE };
IniReadStatus readIniProfile(const std::string& path, IniProfile& profile);

// Why a file was unreadable, for a caller that tells the operator.
enum class IniUnreadable { NONE, NO_ACCESS, FOLDER, NOT_A_FILE, TOO_LARGE, UTF16, NUL_BYTE, READ_ERROR, FOREIGN_LINK };
// detail, when given: the owner of a foreign link, or the system's message for a read error;
// bytesRead, when given: the file's bytes as they were read, for a digest of the very file loaded.
IniReadStatus readIniProfile(const std::string& path, IniProfile& profile, IniUnreadable& why,
                             std::string* detail = nullptr, std::string* bytesRead = nullptr);

// Whether the bytes are a text of single bytes that the reader can take: NONE, UTF16 or NUL_BYTE.
IniUnreadable whyNoByteText(std::string_view bytes);

// The profile of a whole file's bytes as read from it, with the same checks.
IniReadStatus profileOfFileBytes(std::string bytes, IniProfile& profile);

// The profile of a file's bytes: a leading UTF-8 byte-order mark is no part of the first line.
IniProfile parseIniProfile(std::string_view bytes);

// The lines as they stand, for looking at a profile as a whole.
std::vector<std::string_view> profileLines(const IniProfile& profile);

// The lines of the first section of that name, after its header line, up to the next section.
std::vector<std::string_view> sectionLines(const IniProfile& profile, std::string_view section);

// Whether the key is in its section with a value, even an empty one; a bare name without "="
// reads as missing.
bool profileHasKey(const IniProfile& profile, std::string_view section, std::string_view key);

// The key's value as the file holds it: blanks around it trimmed, but quotes kept and nothing cut;
// nothing when the key is missing or has no "=".
std::optional<std::string> profileValueAsWritten(const IniProfile& profile, std::string_view section,
                                                 std::string_view key);

// A text value: the key's value cut to 199 bytes, or the default.
std::string profileString(const IniProfile& profile, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// A number value: after any leading control bytes, an optional sign, then "0x" and hex digits,
// "0o" and octal ones, "0b" and binary ones, or decimal digits, up to the first other character,
// wrapping modulo 2^32; only the value's first 29 bytes are seen. The default when the key is
// missing, has no "=" or its value is empty.
std::int32_t profileInt(const IniProfile& profile, std::string_view section, std::string_view key,
                        std::int32_t defaultValue);

// Creates or replaces one key: in place when present, at the end of its section when missing,
// a new section at the end of the file when the section is missing. The value ends at its first
// line break, so that one write is one line; a name holding a line break is none, and nothing is written.
void setProfileString(IniProfile& profile, std::string_view section, std::string_view key, std::string_view value);

// The whole profile as bytes, every line ending CR LF, after the byte-order mark if the file had one.
std::string serializeIniProfile(const IniProfile& profile);

}  // namespace taxi
