#include "files/ini_profile.h"

#include <fstream>
#include <system_error>

namespace taxi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t TEXT_VALUE_LIMIT = 199;  // what a 200-byte buffer with its terminator holds

// A settings file is a few kilobytes; anything this large is not one, and reading it whole
// could exhaust memory, so it is refused like a file that cannot be read.
constexpr std::uintmax_t LARGEST_READABLE_FILE = 64u * 1024 * 1024;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// The name of a section header line ("[NAME]", blanks allowed around and inside the
// brackets), or nothing when the line is not a header.
std::optional<std::string_view> sectionName(std::string_view line)
{
    // Every lookup passes over the lines, so most of them must be turned away at once.
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size() || line[i] != '[') return std::nullopt;
    line.remove_prefix(i + 1);
    return trimBlanks(line.substr(0, line.find(']')));
}

struct KeyLine {
    std::string_view name;
    std::string_view value;
};

// A key line of a section body: name, "=", value. Comment lines are never keys.
std::optional<KeyLine> keyLine(std::string_view line)
{
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return KeyLine{trimBlanks(line.substr(0, equals)), trimBlanks(line.substr(equals + 1))};
}

// A section's header line and the line after its last one.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

// The first section of that name: a later one of the same name is never seen.
std::optional<SectionRange> findSection(const IniProfile& profile, std::string_view section)
{
    const std::vector<std::string>& lines = profile.lines;
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::optional<std::string_view> name = sectionName(lines[i]);
        if (name && equalIgnoringCase(*name, section)) break;
        ++i;
    }
    if (i == lines.size()) return std::nullopt;
    std::size_t end = i + 1;
    while (end < lines.size() && !sectionName(lines[end])) ++end;
    return SectionRange{i, end};
}

// Whether keyLine(line) would name this key, found without looking past the name: a
// settings file is read 44 times per load, and its lines may be long.
bool namesKey(std::string_view line, std::string_view key)
{
    if (!key.empty() && key.front() == ';') return false;  // a comment is never a key
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (line.size() - i < key.size() || !equalIgnoringCase(line.substr(i, key.size()), key)) return false;
    i += key.size();
    while (i < line.size() && isBlank(line[i])) ++i;
    return i < line.size() && line[i] == '=';
}

// The first line of the key in the section.
std::optional<std::size_t> findKey(const IniProfile& profile, const SectionRange& range, std::string_view key)
{
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (namesKey(profile.lines[i], key)) return i;
    return std::nullopt;
}

// The key's value as the reader sees it: trimmed, and without enclosing double quotes.
std::optional<std::string_view> findValue(const IniProfile& profile, std::string_view section, std::string_view key)
{
    const std::optional<SectionRange> range = findSection(profile, section);
    if (!range) return std::nullopt;
    const std::optional<std::size_t> line = findKey(profile, *range, key);
    if (!line) return std::nullopt;
    std::string_view value = keyLine(profile.lines[*line])->value;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

int digitValue(char c, unsigned base)
{
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    return digit >= 0 && static_cast<unsigned>(digit) < base ? digit : -1;
}

// Optional sign, then "0x" and hex digits or decimal digits, up to the first other
// character; the sum wraps modulo 2^32, as a hand-edited file read on Windows does.
std::int32_t parseNumber(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned base = 10;
    if (text.size() - i >= 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0) break;
        value = value * base + static_cast<std::uint32_t>(digit);
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::string joined(std::string_view a, std::string_view b, std::string_view c)
{
    std::string text;
    text.reserve(a.size() + b.size() + c.size());
    text.append(a).append(b).append(c);
    return text;
}

bool isBlankLine(std::string_view line) { return trimBlanks(line).empty(); }

// Where a key new to its section goes: after the section's last line that is not blank,
// so blank lines that set it apart from the next section stay behind it.
std::size_t insertionLine(const IniProfile& profile, const SectionRange& range)
{
    std::size_t after = range.end;
    while (after > range.header + 1 && isBlankLine(profile.lines[after - 1])) --after;
    return after;
}

}  // namespace

fs::path pathFromUtf8(std::string_view utf8)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

IniProfile parseIniProfile(std::string_view bytes)
{
    IniProfile profile;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        profile.lines.emplace_back(line);
        start = end + 1;
    }
    return profile;
}

IniReadStatus readIniProfile(const std::string& path, IniProfile& profile)
{
    profile.lines.clear();
    const fs::path file = pathFromUtf8(path);
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found) return IniReadStatus::Missing;
    // A folder, a device or a pipe is no settings file, and reading one could block forever.
    if (error || status.type() != fs::file_type::regular) return IniReadStatus::Unreadable;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > LARGEST_READABLE_FILE) return IniReadStatus::Unreadable;

    std::ifstream in(file, std::ios::binary);
    if (!in) return IniReadStatus::Unreadable;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return IniReadStatus::Unreadable;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    profile = parseIniProfile(bytes);
    return IniReadStatus::Read;
}

std::string profileString(const IniProfile& profile, std::string_view section, std::string_view key,
                          std::string_view defaultValue)
{
    const std::optional<std::string_view> value = findValue(profile, section, key);
    return std::string((value ? *value : defaultValue).substr(0, TEXT_VALUE_LIMIT));
}

std::int32_t profileInt(const IniProfile& profile, std::string_view section, std::string_view key,
                        std::int32_t defaultValue)
{
    const std::optional<std::string_view> value = findValue(profile, section, key);
    if (!value || value->empty()) return defaultValue;
    return parseNumber(*value);
}

void setProfileString(IniProfile& profile, std::string_view section, std::string_view key, std::string_view value)
{
    std::vector<std::string>& lines = profile.lines;
    const std::optional<SectionRange> range = findSection(profile, section);
    if (!range) {
        lines.push_back(joined("[", section, "]"));
        lines.push_back(joined(key, "=", value));
        return;
    }
    if (const std::optional<std::size_t> line = findKey(profile, *range, key)) {
        // The name stays as the file spells it; only the value is new.
        lines[*line] = joined(keyLine(lines[*line])->name, "=", value);
        return;
    }
    const auto at = lines.begin() + static_cast<std::ptrdiff_t>(insertionLine(profile, *range));
    lines.insert(at, joined(key, "=", value));
}

std::string serializeIniProfile(const IniProfile& profile)
{
    std::size_t size = 0;
    for (const std::string& line : profile.lines) size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : profile.lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace taxi
