#include "files/ports_section.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "files/file_reading.h"
#include "files/ini_profile.h"

namespace taxi {

namespace {

constexpr const char* PORTS_SECTION = "PORTS";

// A NUL or another control byte; a tab is a blank, as the reader trims it.
bool holdsControlByte(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
}

// The profile of the file's bytes with NUL bytes allowed: each stays inside its own line, so
// only the lines that hold one are spoilt. Nothing for a file that cannot be read or is UTF-16.
std::optional<IniProfile> lenientProfile(const std::string& path, bool& readable)
{
    std::string bytes;
    const FileRead read = readWholeFile(path, LARGEST_SETTINGS_FILE, bytes);
    readable = read == FileRead::MISSING || (read == FileRead::READ && whyNoByteText(bytes) != IniUnreadable::UTF16);
    if (read != FileRead::READ || !readable) return std::nullopt;
    return parseIniProfile(bytes);
}

}  // namespace

std::map<int, std::string> readPortsSection(const std::string& path, int lastPort)
{
    std::map<int, std::string> names;
    bool readable = false;
    const std::optional<IniProfile> profile = lenientProfile(path, readable);
    if (!profile) return names;
    for (int n = 1; n <= lastPort; ++n) {
        std::string device = profileString(*profile, PORTS_SECTION, "COM" + std::to_string(n), "");
        if (!device.empty() && !holdsControlByte(device)) names[n] = std::move(device);
    }
    return names;
}

bool portsSectionReadable(const std::string& path)
{
    bool readable = false;
    static_cast<void>(lenientProfile(path, readable));
    return readable;
}

std::vector<std::string> portsSectionLines(std::string_view fileBytes)
{
    std::vector<std::string> lines;
    if (whyNoByteText(fileBytes) == IniUnreadable::UTF16) return lines;
    const IniProfile profile = parseIniProfile(fileBytes);
    for (const std::string_view line : sectionLines(profile, PORTS_SECTION))
        if (line.find('=') != std::string_view::npos && !holdsControlByte(line)) lines.emplace_back(line);
    return lines;
}

}  // namespace taxi
