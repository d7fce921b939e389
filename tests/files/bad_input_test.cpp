// Files that no settings writer produces: nothing may crash or hang, a load either
// follows the rules or fails with its message, and a save that cannot write leaves
// the old file whole.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/device_data.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "temp_folder.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace taxi {
namespace {

namespace fs = std::filesystem;

// The block these checks load and save: this program's own record, not the window program's.
DeviceData deviceData{};

std::string lineBytes(int i)
{
    return std::string(reinterpret_cast<const char*>(deviceData.headerLines[i]), HEADER_LINE_LENGTH);
}
using namespace std::string_literals;
using test::fsPath;
using test::readBytes;
using test::writeBytes;

enum class Nul { ALLOWED, AVOIDED };

std::string randomBytes(std::size_t size, unsigned startValue, Nul nul = Nul::ALLOWED)
{
    std::mt19937 generator(startValue);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
        if (byte == '\0' && nul == Nul::AVOIDED) byte = '\x01';
    }
    return bytes;
}

// Keys that nothing reads or writes, in lines ending as given, up to about size bytes.
std::string filler(std::size_t size, const std::string& lineEnd = "\r\n")
{
    std::string text = "[COMMON]" + lineEnd;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i) text += "filler" + std::to_string(i) + " = some value" + lineEnd;
    return text;
}

// Exactly size bytes, the loader's own keys last.
std::string withKeysLast(std::size_t size)
{
    const std::string keys = "mask1=!last line\r\nPULS=333\r\n";
    std::string text = filler(size - keys.size() - 100);
    text += std::string(size - keys.size() - text.size() - 2, ';') + "\r\n";
    return text + keys;
}

void checkKeysLast()
{
    EXPECT_EQ(lineBytes(0), "last line" + std::string(15, ' '));
    EXPECT_EQ(deviceData.pulsesPerKm, 333);
}

std::string utf16(const std::string& ascii, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}

// Whether permission bits keep this process out: not for root, and not on Windows,
// where they only set the read-only attribute.
bool permissionBitsHold()
{
#ifdef _WIN32
    return false;
#else
    return ::geteuid() != 0;
#endif
}

enum class Outcome { LOADS, FAILS_WITH_MESSAGE, EITHER };

struct LoadCase {
    const char* what;
    std::function<void(const std::string& path)> make;  // puts the bad file at path
    Outcome outcome;
    std::function<void()> check;  // what a successful load must have stored
    bool needsPermissionBits = false;
};

TEST(BadInput, LoadingFollowsTheRulesOrFailsWithItsMessage)
{
    const LoadCase cases[] = {
        {"random bytes", [](const std::string& p) { writeBytes(p, randomBytes(1 << 20, 1)); }, Outcome::EITHER, {}},
        {"random bytes without NUL",
         [](const std::string& p) { writeBytes(p, randomBytes(1 << 20, 5, Nul::AVOIDED)); },
         Outcome::EITHER,
         {}},
        {"random bytes under the section",
         [](const std::string& p) { writeBytes(p, "[COMMON]\r\n" + randomBytes(1 << 16, 2)); },
         Outcome::EITHER,
         {}},
        {"random bytes as a header line",
         [](const std::string& p) { writeBytes(p, "[COMMON]\r\nmask1=" + randomBytes(300, 3) + "\r\n"); },
         Outcome::FAILS_WITH_MESSAGE,
         {}},
        // NUL bytes and UTF-16 are no text of this format; read as one, they gave an all-zero block.
        {"NUL bytes only",
         [](const std::string& p) { writeBytes(p, std::string(4096, '\0')); },
         Outcome::FAILS_WITH_MESSAGE,
         {}},
        {"a NUL byte in an unread key",
         [](const std::string& p) { writeBytes(p, "[COMMON]\r\nmask1=!ab\r\nnote=a\0b\r\nPULS=300\r\n"s); },
         Outcome::FAILS_WITH_MESSAGE,
         {}},
        {"UTF-16, little-endian",
         [](const std::string& p) { writeBytes(p, utf16("[COMMON]\r\nmask1=!ab\r\nPULS=300\r\n", false)); },
         Outcome::FAILS_WITH_MESSAGE,
         {}},
        {"UTF-16, big-endian",
         [](const std::string& p) { writeBytes(p, utf16("[COMMON]\r\nmask1=!ab\r\nPULS=300\r\n", true)); },
         Outcome::FAILS_WITH_MESSAGE,
         {}},
        {"a UTF-8 byte-order mark",
         [](const std::string& p) { writeBytes(p, "\xEF\xBB\xBF[COMMON]\r\nmask1=!last line\r\nPULS=333\r\n"); },
         Outcome::LOADS, checkKeysLast},
        {"the largest file", [](const std::string& p) { writeBytes(p, withKeysLast(LARGEST_SETTINGS_FILE)); },
         Outcome::LOADS, checkKeysLast},
        {"one byte past the largest",
         [](const std::string& p) { writeBytes(p, withKeysLast(LARGEST_SETTINGS_FILE + 1)); },
         Outcome::FAILS_WITH_MESSAGE,
         {}},
        {"10 MB",
         [](const std::string& p) { writeBytes(p, withKeysLast(10'000'000)); },
         Outcome::FAILS_WITH_MESSAGE,
         {}},
        {"a line of 100 000 bytes",
         [](const std::string& p) {
             writeBytes(p, "[COMMON]\r\nmask1=!" + std::string(100'000, 'x') + "\r\n" + std::string(100'000, '[') +
                               "\r\n[COMMON]\r\nPULS=300\r\n");
         },
         Outcome::LOADS,
         [] {
             EXPECT_EQ(lineBytes(0), std::string(24, 'x'));
             EXPECT_EQ(deviceData.pulsesPerKm, 200);  // the second [COMMON] is never seen
         }},
        {"a folder where the file should be",
         [](const std::string& p) { fs::create_directory(fsPath(p)); },
         Outcome::FAILS_WITH_MESSAGE,
         {}},
        {"a file that cannot be read",
         [](const std::string& p) {
             writeBytes(p, "[RATES1]\r\nMOV=1\r\n");
             fs::permissions(fsPath(p), fs::perms::none);
         },
         Outcome::FAILS_WITH_MESSAGE,
         {},
         true},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsPermissionBits && !permissionBitsHold()) continue;
        test::TempFolder folder;
        c.make(folder.workingFile());
        std::memset(&deviceData, 0x5A, sizeof deviceData);
        int messages = 0;

        loadSettingsOrReset(deviceData, [&](const std::string& text, const std::string&) {
            if (text == BACKUP_FAILED_TEXT) return;  // the backup's own message is the backup tests' business
            EXPECT_EQ(text, LOAD_FAILED_TEXT);
            ++messages;
        });

        const DeviceData zero{};
        const bool reset = std::memcmp(&deviceData, &zero, sizeof deviceData) == 0;
        if (c.outcome == Outcome::LOADS || (c.outcome == Outcome::EITHER && messages == 0)) {
            EXPECT_EQ(messages, 0);
            EXPECT_GE(deviceData.pulsesPerKm, 200);
            if (c.check) c.check();
        } else {
            EXPECT_EQ(messages, 1);
            EXPECT_TRUE(reset);
        }
    }
}

struct SaveCase {
    const char* what;
    // Prepares the folder and returns the path to save into.
    std::function<std::string(const test::TempFolder& folder)> make;
    bool needsPermissionBits = false;
};

const std::string OLD_FILE = "; kept\r\n[COMMON]\r\nmask1=!old\r\n";

// A file that the save refuses to read, in the place of the settings file.
std::function<std::string(const test::TempFolder&)> refusedFile(std::string bytes)
{
    return [bytes](const test::TempFolder& f) {
        writeBytes(f.file("file.dRk"), bytes);
        return f.file("file.dRk");
    };
}

TEST(BadInput, ASaveThatCannotWriteFailsAndLeavesTheOldFileWhole)
{
    const SaveCase cases[] = {
        {"a folder where the file should be",
         [](const test::TempFolder& f) {
             fs::create_directory(f.path() / "folder.dRk");
             writeBytes(f.file("folder.dRk/inside"), OLD_FILE);
             return f.file("folder.dRk");
         }},
        {"a folder that does not exist", [](const test::TempFolder& f) { return f.file("missing/file.dRk"); }},
        {"a read-only file",
         [](const test::TempFolder& f) {
             writeBytes(f.file("file.dRk"), OLD_FILE);
             fs::permissions(f.path() / "file.dRk", fs::perms::owner_read);
             return f.file("file.dRk");
         },
         true},
        {"a read-only folder",
         [](const test::TempFolder& f) {
             fs::create_directory(f.path() / "locked");
             writeBytes(f.file("locked/file.dRk"), OLD_FILE);
             fs::permissions(f.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
             return f.file("locked/file.dRk");
         },
         true},
        // What cannot be read cannot be updated without losing its lines.
        {"a file past the largest", refusedFile(filler(LARGEST_SETTINGS_FILE + 1))},
        {"a file holding a NUL byte", refusedFile("[COMMON]\r\nnote=a\0b\r\n"s)},
        {"a UTF-16 file", refusedFile(utf16("[COMMON]\r\nmask1=!ab\r\n", false))},
        // LF-only lines are written with CR LF, so this one would grow past the largest that loads.
        {"a save that would pass the largest",
         refusedFile("[COMMON]\n" + std::string(LARGEST_SETTINGS_FILE * 3 / 4, '\n'))},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsPermissionBits && !permissionBitsHold()) continue;
        test::TempFolder folder;
        const std::string path = c.make(folder);
        const bool existed = fs::is_regular_file(fsPath(path));
        const std::string before = existed ? readBytes(path) : "";

        EXPECT_FALSE(saveSettings(deviceData, path));

        if (existed) {
            EXPECT_TRUE(readBytes(path) == before);
        } else {
            EXPECT_FALSE(fs::is_regular_file(fsPath(path)));
        }
        if (fs::is_directory(fsPath(path))) {
            EXPECT_EQ(readBytes(path + "/inside"), OLD_FILE);
        }
    }
}

TEST(BadInput, ASaveIntoAStrangeFileKeepsEveryLineOfIt)
{
    // Within the largest file after the save's CR LF and keys; a NUL would make them unreadable.
    const std::string strange[] = {randomBytes(1 << 19, 4, Nul::AVOIDED), filler(LARGEST_SETTINGS_FILE - 4096)};
    for (const std::string& bytes : strange) {
        test::TempFolder folder;
        writeBytes(folder.workingFile(), bytes);
        resetDeviceData(deviceData);
        deviceData.tariffs[8].ABON = 99;

        ASSERT_TRUE(saveSettings(deviceData));

        const std::string saved = readBytes(folder.workingFile());
        const IniProfile after = parseIniProfile(saved);
        const std::vector<std::string_view> afterLines = profileLines(after);
        // Every old line is still there, in its order; the keys came in between or after.
        std::size_t j = 0;
        const IniProfile before = parseIniProfile(bytes);
        for (const std::string_view line : profileLines(before)) {
            while (j < afterLines.size() && afterLines[j] != line) ++j;
            ASSERT_LT(j, afterLines.size()) << "lost a line";
            ++j;
        }
        EXPECT_EQ(profileInt(after, "RATES9", "ABON", 0), 99);
    }
}

}  // namespace
}  // namespace taxi
