#include "files/ini_profile.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

#include "files/file_reading.h"
#include "files/paths.h"

namespace taxi {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t TEXT_VALUE_LIMIT = 199;  // what a 200-byte buffer with its terminator holds
constexpr std::size_t NUMBER_TEXT_LIMIT = 29;  // the number reader's 30-character buffer, the same way
constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The line offsets are four bytes; no file that is read comes near this, since the reader
// refuses anything past LARGEST_SETTINGS_FILE.
constexpr std::size_t LARGEST_PROFILE_TEXT = std::size_t{1} << 30;

// What the profile functions trim around names and values: space, tab, vertical tab, form
// feed and the DOS end-of-file mark.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

// A CR ends a line as well as an LF does, as the profile functions read a file.
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool holdsLineEnd(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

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

// The text of the line that begins at start.
std::string_view lineAt(std::string_view text, std::size_t start)
{
    std::size_t end = start;
    while (end < text.size() && !isLineEnd(text[end])) ++end;
    return text.substr(start, end - start);
}

std::size_t profileLineCount(const IniProfile& profile) { return profile.lineStarts.size(); }

std::string_view profileLine(const IniProfile& profile, std::size_t line)
{
    return lineAt(profile.text, profile.lineStarts[line]);
}

// The name of a section header line: "[" after any blanks, then up to the line's last "]",
// blanks trimmed. Nothing when the line is not a header: a "[" with no "]" after it is an
// ordinary line, and the section before it goes on.
std::optional<std::string_view> sectionName(std::string_view line)
{
    // Every line is asked when a file is read, so most of them must be turned away at once.
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const std::size_t close = line.rfind(']');
    if (close == 0 || close == std::string_view::npos) return std::nullopt;
    return trimBlanks(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view name;
    std::optional<std::string_view> value;  // nothing for a line without "="
};

// A key line of a section body: name, "=", value; or a bare name, a key with no value, which
// reads as missing and which a write replaces. Blank and comment lines are never keys.
std::optional<KeyLine> keyLine(std::string_view line)
{
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return KeyLine{trimmed, std::nullopt};
    return KeyLine{trimBlanks(line.substr(0, equals)), trimBlanks(line.substr(equals + 1))};
}

void addLine(IniProfile& profile, std::size_t start, std::string_view line)
{
    if (sectionName(line)) profile.headerLines.push_back(static_cast<std::uint32_t>(profile.lineStarts.size()));
    profile.lineStarts.push_back(static_cast<std::uint32_t>(start));
}

std::size_t countOf(std::string_view text, char c)
{
    std::size_t count = 0;
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, c, end - p))) != nullptr; ++p)
        ++count;
    return count;
}

// At most one line more than the text has CR and LF bytes. Room for that many line starts at
// once, so that they are not copied while they grow: a file of nothing but line ends costs
// four bytes a byte, not more.
std::size_t mostLines(std::string_view text) { return countOf(text, '\n') + countOf(text, '\r') + 1; }

// The profile takes the bytes over, so a file is held once.
IniProfile profileOf(std::string bytes)
{
    IniProfile profile;
    if (bytes.size() > LARGEST_PROFILE_TEXT) bytes.resize(LARGEST_PROFILE_TEXT);
    profile.text = std::move(bytes);
    const std::string_view text = profile.text;
    std::size_t lineStart = 0;
    if (text.starts_with(UTF8_BYTE_ORDER_MARK)) {
        profile.byteOrderMark = true;
        lineStart = UTF8_BYTE_ORDER_MARK.size();
    }
    profile.lineStarts.reserve(mostLines(text.substr(lineStart)));
    for (std::size_t i = lineStart; i < text.size(); ++i) {
        if (!isLineEnd(text[i])) continue;
        addLine(profile, lineStart, text.substr(lineStart, i - lineStart));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lineStart = i + 1;
    }
    if (lineStart < text.size()) {
        addLine(profile, lineStart, text.substr(lineStart));
        profile.text += '\n';  // the last line ends before any line that a write adds behind it
    }
    return profile;
}

// A section's header line and the line after its last one.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

// The first section of that name: a later one of the same name is never seen.
std::optional<SectionRange> findSection(const IniProfile& profile, std::string_view section)
{
    section = trimBlanks(section);
    const std::vector<std::uint32_t>& headers = profile.headerLines;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const std::optional<std::string_view> name = sectionName(profileLine(profile, headers[i]));
        if (!name || !equalIgnoringCase(*name, section)) continue;
        const std::size_t end = i + 1 < headers.size() ? headers[i + 1] : profile.lineStarts.size();
        return SectionRange{headers[i], end};
    }
    return std::nullopt;
}

// Whether keyLine of the line that begins the text would name this key, found without looking
// past the name: a settings file is read 44 times per load, and its lines may be long. The key
// holds no line end, so the comparison stops within the line.
bool namesKey(std::string_view text, std::string_view key)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (text.size() - i < key.size() || !equalIgnoringCase(text.substr(i, key.size()), key)) return false;
    i += key.size();
    while (i < text.size() && isBlank(text[i])) ++i;
    return i == text.size() || text[i] == '=' || isLineEnd(text[i]);
}

// The first line of the key in the section.
std::optional<std::size_t> findKey(const IniProfile& profile, const SectionRange& range, std::string_view key)
{
    key = trimBlanks(key);
    // A comment is never a key.
    if (key.empty() || key.front() == ';' || holdsLineEnd(key)) return std::nullopt;
    const char first = lowerAscii(key.front());
    const std::string_view text = profile.text;
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const std::string_view line = text.substr(profile.lineStarts[i]);
        // Most lines are turned away by their first byte: blank lines and other keys.
        if (!line.empty() && !isBlank(line.front()) && lowerAscii(line.front()) != first) continue;
        if (namesKey(line, key)) return i;
    }
    return std::nullopt;
}

// A value in matching single or double quotes is read without them.
std::string_view unquoted(std::string_view value)
{
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return quoted ? value.substr(1, value.size() - 2) : value;
}

// The key's value as the file holds it: trimmed, quotes kept.
std::optional<std::string_view> findWrittenValue(const IniProfile& profile, std::string_view section,
                                                 std::string_view key)
{
    const std::optional<SectionRange> range = findSection(profile, section);
    if (!range) return std::nullopt;
    const std::optional<std::size_t> line = findKey(profile, *range, key);
    if (!line) return std::nullopt;
    return keyLine(profileLine(profile, *line))->value;
}

// The key's value as the reader sees it: trimmed, and without enclosing quotes.
std::optional<std::string_view> findValue(const IniProfile& profile, std::string_view section, std::string_view key)
{
    const std::optional<std::string_view> value = findWrittenValue(profile, section, key);
    if (!value) return std::nullopt;
    return unquoted(*value);
}

int digitValue(char c, unsigned base)
{
    int digit = -1;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'z')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        digit = c - 'A' + 10;
    return digit >= 0 && static_cast<unsigned>(digit) < base ? digit : -1;
}

// The base that a lower-case prefix after "0" names, or 0 for none.
unsigned prefixBase(char c)
{
    switch (c) {
    case 'x': return 16;
    case 'o': return 8;
    case 'b': return 2;
    default: return 0;
    }
}

// As the profile functions read a number: the first 29 bytes, control bytes and spaces skipped,
// an optional sign, a base prefix or decimal digits, up to the first other character; the sum
// wraps modulo 2^32, as a hand-edited file read on Windows does.
std::int32_t parseNumber(std::string_view text)
{
    text = text.substr(0, NUMBER_TEXT_LIMIT);
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned base = 10;
    if (text.size() - i >= 2 && text[i] == '0' && prefixBase(text[i + 1]) != 0) {
        base = prefixBase(text[i + 1]);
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

// Puts a new line's text at the end of the profile's text; where it begins.
std::uint32_t appendLineText(IniProfile& profile, const std::string& line)
{
    const auto start = static_cast<std::uint32_t>(profile.text.size());
    profile.text += line;
    profile.text += '\n';
    return start;
}

void appendLine(IniProfile& profile, const std::string& line) { addLine(profile, appendLineText(profile, line), line); }

void insertLine(IniProfile& profile, std::size_t at, const std::string& line)
{
    profile.lineStarts.insert(profile.lineStarts.begin() + static_cast<std::ptrdiff_t>(at),
                              appendLineText(profile, line));
    for (std::uint32_t& header : profile.headerLines)
        if (header >= at) ++header;
}

bool isBlankLine(std::string_view line) { return trimBlanks(line).empty(); }

// Where a key new to its section goes: after the section's last line that is not blank,
// so blank lines that set it apart from the next section stay behind it.
std::size_t insertionLine(const IniProfile& profile, const SectionRange& range)
{
    std::size_t after = range.end;
    while (after > range.header + 1 && isBlankLine(profileLine(profile, after - 1))) --after;
    return after;
}

}  // namespace

// A file in UTF-16 (its byte-order mark first) or holding a NUL byte is no byte text; read as
// one, it gave an all-zero block.
IniUnreadable whyNoByteText(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return IniUnreadable::UTF16;
    if (bytes.find('\0') != std::string_view::npos) return IniUnreadable::NUL_BYTE;
    return IniUnreadable::NONE;
}

IniProfile parseIniProfile(std::string_view bytes) { return profileOf(std::string(bytes)); }

std::vector<std::string_view> profileLines(const IniProfile& profile)
{
    std::vector<std::string_view> lines;
    lines.reserve(profileLineCount(profile));
    for (std::size_t i = 0; i < profileLineCount(profile); ++i) lines.push_back(profileLine(profile, i));
    return lines;
}

IniReadStatus readIniProfile(const std::string& path, IniProfile& profile)
{
    IniUnreadable why = IniUnreadable::NONE;
    return readIniProfile(path, profile, why);
}

IniReadStatus readIniProfile(const std::string& path, IniProfile& profile, IniUnreadable& why, std::string* detail,
                             std::string* bytesRead)
{
    profile = IniProfile{};
    why = IniUnreadable::NONE;
    std::string bytes;
    switch (readWholeFile(path, LARGEST_SETTINGS_FILE, bytes, detail)) {
    case FileRead::READ:
        why = whyNoByteText(bytes);
        if (why != IniUnreadable::NONE) return IniReadStatus::UNREADABLE;
        if (bytesRead) *bytesRead = bytes;
        profile = profileOf(std::move(bytes));
        return IniReadStatus::READ;
    case FileRead::MISSING: return IniReadStatus::MISSING;
    case FileRead::NO_ACCESS: why = IniUnreadable::NO_ACCESS; break;
    case FileRead::FOLDER: why = IniUnreadable::FOLDER; break;
    case FileRead::NOT_A_FILE: why = IniUnreadable::NOT_A_FILE; break;
    case FileRead::TOO_LARGE: why = IniUnreadable::TOO_LARGE; break;
    case FileRead::READ_ERROR: why = IniUnreadable::READ_ERROR; break;
    case FileRead::FOREIGN_LINK: why = IniUnreadable::FOREIGN_LINK; break;
    }
    return IniReadStatus::UNREADABLE;
}

IniReadStatus profileOfFileBytes(std::string bytes, IniProfile& profile)
{
    profile = IniProfile{};
    if (bytes.size() > LARGEST_SETTINGS_FILE || whyNoByteText(bytes) != IniUnreadable::NONE)
        return IniReadStatus::UNREADABLE;
    profile = profileOf(std::move(bytes));
    return IniReadStatus::READ;
}

std::vector<std::string_view> sectionLines(const IniProfile& profile, std::string_view section)
{
    std::vector<std::string_view> lines;
    const std::optional<SectionRange> range = findSection(profile, section);
    if (!range) return lines;
    for (std::size_t i = range->header + 1; i < range->end; ++i) lines.push_back(profileLine(profile, i));
    return lines;
}

bool profileHasKey(const IniProfile& profile, std::string_view section, std::string_view key)
{
    return findValue(profile, section, key).has_value();
}

std::optional<std::string> profileValueAsWritten(const IniProfile& profile, std::string_view section,
                                                 std::string_view key)
{
    const std::optional<std::string_view> value = findWrittenValue(profile, section, key);
    if (!value) return std::nullopt;
    return std::string(*value);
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
    if (holdsLineEnd(section) || holdsLineEnd(key)) return;
    value = value.substr(0, value.find_first_of("\r\n"));
    const std::optional<SectionRange> range = findSection(profile, section);
    if (!range) {
        appendLine(profile, joined("[", section, "]"));
        appendLine(profile, joined(key, "=", value));
        return;
    }
    if (const std::optional<std::size_t> line = findKey(profile, *range, key)) {
        // The name stays as the file spells it; only the value is new.
        profile.lineStarts[*line] =
            appendLineText(profile, joined(keyLine(profileLine(profile, *line))->name, "=", value));
        return;
    }
    insertLine(profile, insertionLine(profile, *range), joined(key, "=", value));
}

std::string serializeIniProfile(const IniProfile& profile)
{
    const std::size_t lineCount = profileLineCount(profile);
    std::size_t size = profile.byteOrderMark ? UTF8_BYTE_ORDER_MARK.size() : 0;
    for (std::size_t i = 0; i < lineCount; ++i) size += profileLine(profile, i).size() + 2;
    std::string bytes;
    bytes.reserve(size);
    if (profile.byteOrderMark) bytes += UTF8_BYTE_ORDER_MARK;
    for (std::size_t i = 0; i < lineCount; ++i) {
        bytes += profileLine(profile, i);
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace taxi
