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

std::string lineBytes(const DeviceData& block, int i)
{
    return std::string(reinterpret_cast<const char*>(block.headerLines[i]), HEADER_LINE_LENGTH);
}

// A block as the program starts with it, for the saves.
DeviceData startingBlock()
{
    DeviceData block;
    resetDeviceData(block);
    return block;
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

void checkKeysLast(const DeviceData& block)
{
    EXPECT_EQ(lineBytes(block, 0), "last line" + std::string(15, ' '));
    EXPECT_EQ(block.pulsesPerKm, 333);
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
    std::function<void(const DeviceData& block)> check = {};  // what a successful load must have stored
    bool needsPermissionBits = false;
};

TEST(BadInput, LoadingFollowsTheRulesOrFailsWithItsMessage)
{
    const LoadCase cases[] = {
        {.what = "random bytes",
         .make = [](const std::string& p) { writeBytes(p, randomBytes(1 << 20, 1)); },
         .outcome = Outcome::EITHER},
        {.what = "random bytes without NUL",
         .make = [](const std::string& p) { writeBytes(p, randomBytes(1 << 20, 5, Nul::AVOIDED)); },
         .outcome = Outcome::EITHER},
        {.what = "random bytes under the section",
         .make = [](const std::string& p) { writeBytes(p, "[COMMON]\r\n" + randomBytes(1 << 16, 2)); },
         .outcome = Outcome::EITHER},
        {.what = "random bytes as a header line",
         .make = [](const std::string& p) { writeBytes(p, "[COMMON]\r\nmask1=" + randomBytes(300, 3) + "\r\n"); },
         .outcome = Outcome::FAILS_WITH_MESSAGE},
        // NUL bytes and UTF-16 are no text of this format; read as one, they gave an all-zero block.
        {.what = "NUL bytes only",
         .make = [](const std::string& p) { writeBytes(p, std::string(4096, '\0')); },
         .outcome = Outcome::FAILS_WITH_MESSAGE},
        {.what = "a NUL byte in an unread key",
         .make = [](const std::string& p) { writeBytes(p, "[COMMON]\r\nmask1=!ab\r\nnote=a\0b\r\nPULS=300\r\n"s); },
         .outcome = Outcome::FAILS_WITH_MESSAGE},
        {.what = "UTF-16, little-endian",
         .make = [](const std::string& p) { writeBytes(p, utf16("[COMMON]\r\nmask1=!ab\r\nPULS=300\r\n", false)); },
         .outcome = Outcome::FAILS_WITH_MESSAGE},
        {.what = "UTF-16, big-endian",
         .make = [](const std::string& p) { writeBytes(p, utf16("[COMMON]\r\nmask1=!ab\r\nPULS=300\r\n", true)); },
         .outcome = Outcome::FAILS_WITH_MESSAGE},
        {.what = "a UTF-8 byte-order mark",
         .make =
             [](const std::string& p) { writeBytes(p, "\xEF\xBB\xBF[COMMON]\r\nmask1=!last line\r\nPULS=333\r\n"); },
         .outcome = Outcome::LOADS,
         .check = checkKeysLast},
        {.what = "the largest file",
         .make = [](const std::string& p) { writeBytes(p, withKeysLast(LARGEST_SETTINGS_FILE)); },
         .outcome = Outcome::LOADS,
         .check = checkKeysLast},
        {.what = "one byte past the largest",
         .make = [](const std::string& p) { writeBytes(p, withKeysLast(LARGEST_SETTINGS_FILE + 1)); },
         .outcome = Outcome::FAILS_WITH_MESSAGE},
        {.what = "10 MB",
         .make = [](const std::string& p) { writeBytes(p, withKeysLast(10'000'000)); },
         .outcome = Outcome::FAILS_WITH_MESSAGE},
        {.what = "a line of 100 000 bytes",
         .make =
             [](const std::string& p) {
                 writeBytes(p, "[COMMON]\r\nmask1=!" + std::string(100'000, 'x') + "\r\n" + std::string(100'000, '[') +
                                   "\r\n[COMMON]\r\nPULS=300\r\n");
             },
         .outcome = Outcome::LOADS,
         .check =
             [](const DeviceData& block) {
                 EXPECT_EQ(lineBytes(block, 0), std::string(24, 'x'));
                 EXPECT_EQ(block.pulsesPerKm, 200);  // the second [COMMON] is never seen
             }},
        {.what = "a folder where the file should be",
         .make = [](const std::string& p) { fs::create_directory(fsPath(p)); },
         .outcome = Outcome::FAILS_WITH_MESSAGE},
        {.what = "a file that cannot be read",
         .make =
             [](const std::string& p) {
                 writeBytes(p, "[RATES1]\r\nMOV=1\r\n");
                 fs::permissions(fsPath(p), fs::perms::none);
             },
         .outcome = Outcome::FAILS_WITH_MESSAGE,
         .needsPermissionBits = true},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsPermissionBits && !permissionBitsHold()) continue;
        test::TempFolder folder;
        c.make(folder.workingFile());
        DeviceData block;
        std::memset(&block, 0x5A, sizeof block);  // no reset block, so that a reset shows
        int messages = 0;

        loadSettingsOrReset(
            block,
            [&](const std::string& text, const std::string&) {
                EXPECT_TRUE(text.starts_with(loadFailedText(folder.workingFile(), ""))) << text;
                ++messages;
            },
            folder.working);

        const DeviceData zero{};
        const bool reset = std::memcmp(&block, &zero, sizeof block) == 0;
        if (c.outcome == Outcome::LOADS || (c.outcome == Outcome::EITHER && messages == 0)) {
            EXPECT_EQ(messages, 0);
            EXPECT_GE(block.pulsesPerKm, 200);
            if (c.check) c.check(block);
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
        {.what = "a folder where the file should be",
         .make =
             [](const test::TempFolder& f) {
                 fs::create_directory(f.path() / "folder.dRk");
                 writeBytes(f.file("folder.dRk/inside"), OLD_FILE);
                 return f.file("folder.dRk");
             }},
        {.what = "a folder that does not exist",
         .make = [](const test::TempFolder& f) { return f.file("missing/file.dRk"); }},
        {.what = "a read-only file",
         .make =
             [](const test::TempFolder& f) {
                 writeBytes(f.file("file.dRk"), OLD_FILE);
                 fs::permissions(f.path() / "file.dRk", fs::perms::owner_read);
                 return f.file("file.dRk");
             },
         .needsPermissionBits = true},
        // A file that is there and writable is written in place in such a folder.
        {.what = "a new file in a read-only folder",
         .make =
             [](const test::TempFolder& f) {
                 fs::create_directory(f.path() / "locked");
                 fs::permissions(f.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
                 return f.file("locked/file.dRk");
             },
         .needsPermissionBits = true},

        // What cannot be read cannot be updated without losing its lines.
        {.what = "a file past the largest", .make = refusedFile(filler(LARGEST_SETTINGS_FILE + 1))},
        {.what = "a file holding a NUL byte", .make = refusedFile("[COMMON]\r\nnote=a\0b\r\n"s)},
        {.what = "a UTF-16 file", .make = refusedFile(utf16("[COMMON]\r\nmask1=!ab\r\n", false))},
        // LF-only lines are written with CR LF, so this one would grow past the largest that loads.
        {.what = "a save that would pass the largest",
         .make = refusedFile("[COMMON]\n" + std::string(LARGEST_SETTINGS_FILE * 3 / 4, '\n'))},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsPermissionBits && !permissionBitsHold()) continue;
        test::TempFolder folder;
        const std::string path = c.make(folder);
        const bool existed = fs::is_regular_file(fsPath(path));
        const std::string before = existed ? readBytes(path) : "";

        EXPECT_FALSE(saveSettings(startingBlock(), path));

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
        DeviceData block = startingBlock();
        block.tariffs[8].ABON = 99;

        ASSERT_TRUE(saveSettings(block, folder.workingFile()));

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
