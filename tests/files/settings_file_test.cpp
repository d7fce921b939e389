/*
 * Exercises the whole life of a settings file: writing a device block as an INI profile, loading
 * it back, opening and saving a document, and the save of the working file at exit. Most tests put
 * raw bytes into a temporary folder, call the save or load under test, and then compare bytes, the
 * block or the reported messages. Expected files are spelled out in full where order and spelling
 * matter. A failed working-file load decides what the later exit save does, so those tests run
 * load, edit and exit save in that order on one shared working-file state.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <system_error>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/block_compare.h"
#include "data/device_data.h"
#include "files/exit_save.h"
#include "files/ini_profile.h"
#include "files/paths.h"
#include "files/ports_section.h"
#include "files/settings_file.h"
#include "temp_folder.h"
#include "unprivileged.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace taxi {
namespace {

using test::readBytes;
using test::writeBytes;

// The last line gets its CRLF too, so an expected file built here must end with a line break.
std::string crlfLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The text must not be longer than HEADER_LINE_LENGTH: the subtraction is unsigned, so a longer
// text would wrap to a huge count and the string constructor would throw. For example, "Taxi" gets
// 24 - 4 = 20 spaces.
std::string padded(const std::string& text) { return text + std::string(HEADER_LINE_LENGTH - text.size(), ' '); }

struct Message {
    std::string text, caption;
};

// GoogleTest builds a fresh fixture for each test, so a test starts with an all-zero block, no
// messages and its own folder. Tests that loop over cases share one fixture between the cases,
// which is why they clear the messages and refill the block themselves.
class SettingsFile : public ::testing::Test {
protected:
    // Stores at most 24 bytes and leaves the rest of the line NUL, not blank. A test that needs
    // the blank-filled form a load produces passes the text through padded() first.
    void setLine(int i, const std::string& bytes)
    {
        std::memset(deviceData.headerLines[i], 0, HEADER_LINE_LENGTH);
        std::memcpy(deviceData.headerLines[i], bytes.data(), std::min<std::size_t>(bytes.size(), HEADER_LINE_LENGTH));
    }

    // Takes the full fixed length, because a line that fills all 24 bytes has no terminator and
    // NULs inside a line must show up in a comparison.
    std::string lineBytes(int i) const
    {
        return std::string(reinterpret_cast<const char*>(deviceData.headerLines[i]), HEADER_LINE_LENGTH);
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (const Message& message : messages) all.push_back(message.text);
        return all;
    }

    // The returned callback holds a pointer to this fixture and appends to its messages, so it
    // must not outlive the test.
    ErrorReporter reporter()
    {
        return [this](const std::string& text, const std::string& caption) { messages.push_back({text, caption}); };
    }

    // A block with something different in every field, so a swapped key shows.
    void fillVariedBlock()
    {
        resetDeviceData(deviceData);
        // The literal is split before the digit because a hex escape takes every hex digit that
        // follows: "\xfc1" would be read as one oversized escape.
        setLine(0, padded("\x92\xa0\xaa\xe1\xa8 \xfc"
                          "1"));  // "Такси №1" in code page 866
        setLine(1, padded("  lead"));
        setLine(3, "ABCDEFGHIJKLMNOPQRSTUVWX");  // all 24 bytes, no terminator
        // The explicit length keeps the NUL and the bytes behind it in the string. The saved line
        // is expected to stop at that NUL, giving "mask5=!ab".
        setLine(4, std::string("ab\0cd", 5));
        // The initialiser fills MOV, STOP, SET and ABON in that order. Tariff 3 becomes 3000, -3,
        // 31, 0, while tariffs 8 and 9 carry the largest and smallest int in ABON to test the
        // number formatting at both ends.
        for (int n = 1; n <= TARIFF_COUNT; ++n)
            deviceData.tariffs[n - 1] = {n * 1000, -n, n * 10 + 1, n == 8 ? INT_MAX : n == 9 ? INT_MIN : 0};
        deviceData.switchOnTimes[0] = 2230;
        deviceData.switchOnTimes[1] = 730;
        deviceData.pulsesPerKm = -3;
    }

    test::TempFolder folder;
    std::vector<Message> messages;
    DeviceData deviceData{};
    DocumentState documentState;
};

TEST_F(SettingsFile, WorkingFileIsInTheStartupDirectory)
{
    EXPECT_EQ(workingFilePath(folder.working), test::utf8(folder.path()) + "/dRk.cfG");
}

// The count is 5 header lines, 2 switch times and PULS in [COMMON], plus 4 amounts in each of 9
// tariff sections: 8 + 36 = 44. Header text is written behind a "!" marker with its trailing
// blanks cut, while leading blanks stay, as in "mask2=!  lead".
TEST_F(SettingsFile, ANewFileHoldsThe44KeysInTheirOrder)
{
    fillVariedBlock();
    ASSERT_TRUE(saveSettings(deviceData, folder.file("new.dRk")));
    const std::string expected = crlfLines({
        "[COMMON]",
        "mask1=!\x92\xa0\xaa\xe1\xa8 \xfc"
        "1",
        "mask2=!  lead",
        "mask3=!",
        "mask4=!ABCDEFGHIJKLMNOPQRSTUVWX",
        "mask5=!ab",
        "TIMERATE1=2230",
        "TIMERATE2=730",
        "PULS=-3",
        "[RATES1]",
        "MOV=1000",
        "STOP=-1",
        "SET=11",
        "ABON=0",
        "[RATES2]",
        "MOV=2000",
        "STOP=-2",
        "SET=21",
        "ABON=0",
        "[RATES3]",
        "MOV=3000",
        "STOP=-3",
        "SET=31",
        "ABON=0",
        "[RATES4]",
        "MOV=4000",
        "STOP=-4",
        "SET=41",
        "ABON=0",
        "[RATES5]",
        "MOV=5000",
        "STOP=-5",
        "SET=51",
        "ABON=0",
        "[RATES6]",
        "MOV=6000",
        "STOP=-6",
        "SET=61",
        "ABON=0",
        "[RATES7]",
        "MOV=7000",
        "STOP=-7",
        "SET=71",
        "ABON=0",
        "[RATES8]",
        "MOV=8000",
        "STOP=-8",
        "SET=81",
        "ABON=2147483647",
        "[RATES9]",
        "MOV=9000",
        "STOP=-9",
        "SET=91",
        "ABON=-2147483648",
    });
    EXPECT_EQ(readBytes(folder.file("new.dRk")), expected);
}

// An existing key keeps its place and the spelling of its name, but its line is rewritten as
// name=value, so "MASK1 = !old text" becomes "MASK1=!Taxi". A missing key goes behind the last
// non-blank line of its section, ahead of the blank line that separates the next one. Missing
// sections go to the end of the file. The input mixes line endings and lacks a final one; the
// result has CRLF throughout.
TEST_F(SettingsFile, SavingIntoAHandEditedFileChangesOnlyTheLinesItWrites)
{
    const std::string path = folder.file("edited.dRk");
    writeBytes(path, "; taximeter settings, edited by hand\r\n"
                     "[Common]\r\n"
                     "MASK1 = !old text\r\n"
                     "Puls=250\r\n"
                     "other = keep me\r\n"
                     "\r\n"
                     "[PORTS]\r\n"
                     "COM1=/dev/ttyUSB0\r\n"
                     "\r\n"
                     "[rates1]\r\n"
                     "mov=5\r\n"
                     "# a note\r\n"
                     "[RATES3]\n"
                     "ABON=9");
    setLine(0, padded("Taxi"));
    deviceData.tariffs[0] = {100, 200, 300, 400};
    deviceData.tariffs[2].ABON = -9;
    deviceData.switchOnTimes[0] = 2230;
    deviceData.switchOnTimes[1] = 700;
    deviceData.pulsesPerKm = 500;

    ASSERT_TRUE(saveSettings(deviceData, path));

    std::vector<std::string> lines = {
        "; taximeter settings, edited by hand",
        "[Common]",
        "MASK1=!Taxi",
        "Puls=500",
        "other = keep me",
        "mask2=!",
        "mask3=!",
        "mask4=!",
        "mask5=!",
        "TIMERATE1=2230",
        "TIMERATE2=700",
        "",
        "[PORTS]",
        "COM1=/dev/ttyUSB0",
        "",
        "[rates1]",
        "mov=100",
        "# a note",
        "STOP=200",
        "SET=300",
        "ABON=400",
        "[RATES3]",
        "ABON=-9",
        "MOV=0",
        "STOP=0",
        "SET=0",
        "[RATES2]",
        "MOV=0",
        "STOP=0",
        "SET=0",
        "ABON=0",
    };
    // [RATES3] was already in the file, so the appended sections run 2, then 4 to 9, and these
    // follow the [RATES2] lines above.
    for (int n = 4; n <= 9; ++n)
        lines.insert(lines.end(), {"[RATES" + std::to_string(n) + "]", "MOV=0", "STOP=0", "SET=0", "ABON=0"});
    EXPECT_EQ(readBytes(path), crlfLines(lines));

    IniProfile profile;
    ASSERT_EQ(readIniProfile(path, profile), IniReadStatus::READ);
    // The port mapping shares the file with the settings, so a save must leave it readable through
    // the profile reader and not just present as text.
    EXPECT_EQ(profileString(profile, "PORTS", "COM1", ""), "/dev/ttyUSB0");
}

// Notepad begins a file with a UTF-8 byte-order mark. Read as part of the first line, it hid
// [COMMON], and the next save added a second one.
TEST_F(SettingsFile, AFileWithAByteOrderMarkLoadsAndIsUpdatedInPlace)
{
    const std::string path = folder.file("notepad.dRk");
    writeBytes(path, "\xEF\xBB\xBF[COMMON]\r\nmask1=!Taxi\r\nPULS=300\r\n[RATES1]\r\nMOV=5\r\n");
    ASSERT_TRUE(loadSettings(deviceData, path));
    EXPECT_EQ(lineBytes(0), padded("Taxi"));
    EXPECT_EQ(deviceData.pulsesPerKm, 300);
    EXPECT_EQ(deviceData.tariffs[0].MOV, 5);

    deviceData.tariffs[0].MOV = 6;
    ASSERT_TRUE(saveSettings(deviceData, path));
    const std::string saved = readBytes(path);
    EXPECT_TRUE(saved.starts_with("\xEF\xBB\xBF[COMMON]\r\nmask1=!Taxi\r\nPULS=300\r\nmask2=!\r\n")) << saved;
    // The mark takes 3 bytes, so the genuine [COMMON] starts at offset 3. Searching from offset 4
    // skips it and can find nothing but a second header.
    EXPECT_EQ(saved.find("[COMMON]", 4), std::string::npos) << saved;
    EXPECT_NE(saved.find("[RATES1]\r\nMOV=6\r\n"), std::string::npos) << saved;
}

// A line that only begins like a section header opens none, so the keys after it stay in the
// section before, as Windows reads them.
TEST_F(SettingsFile, OnlyALineWithBothBracketsIsASectionHeader)
{
    // Neither "[" nor "[RATES1" closes its bracket, so [COMMON] stays open. PULS=300 is therefore
    // still found there, while MOV=5 also lands in [COMMON], where no tariff looks for it, and
    // tariff 1 stays at 0.
    writeBytes(folder.workingFile(), "[COMMON]\r\nmask1=!first\r\n[\r\nPULS=300\r\n[RATES1\r\nMOV=5\r\n"
                                     "[RATES2]\r\nMOV=7\r\n");
    ASSERT_TRUE(loadSettings(deviceData, folder.workingFile()));
    EXPECT_EQ(deviceData.pulsesPerKm, 300);
    EXPECT_EQ(deviceData.tariffs[0].MOV, 0);
    EXPECT_EQ(deviceData.tariffs[1].MOV, 7);
}

TEST_F(SettingsFile, ASaveAndALoadGiveBackTheSameBlock)
{
    resetDeviceData(deviceData);
    setLine(0, padded("\x80\xff\xb0 =;[x]\"q\""));
    setLine(1, padded("   three leading"));
    setLine(2, "123456789012345678901234");
    setLine(3, padded(""));
    setLine(4, padded("!!"));
    for (int n = 0; n < TARIFF_COUNT; ++n) deviceData.tariffs[n] = {INT_MIN + n, INT_MAX - n, -n, n};
    deviceData.switchOnTimes[0] = -1;
    deviceData.switchOnTimes[1] = 2359;
    deviceData.pulsesPerKm = 65535;
    const DeviceData saved = deviceData;

    ASSERT_TRUE(saveSettings(deviceData, folder.workingFile()));
    // A pattern no field was saved with makes any field the load fails to set show up in the
    // comparison.
    std::memset(&deviceData, 0x5A, sizeof deviceData);
    ASSERT_TRUE(loadSettings(deviceData, folder.workingFile()));
    EXPECT_EQ(std::memcmp(&deviceData, &saved, sizeof deviceData), 0);
}

// Load, write and the check for settings keys walk the same fields: each key written loads into
// a list line of its own, and any one of them alone makes a file a settings file.
TEST_F(SettingsFile, EachKeyWrittenLoadsIntoALineOfItsOwnAndAloneMarksASettingsFile)
{
    // The comparison base is the block loaded from the profile, not the original one, since
    // loading already changes some values: NUL fill becomes blanks and PULS=-3 becomes 200.
    // Compared with the original, those lines would differ in addition to the changed key.
    fillVariedBlock();
    IniProfile written;
    writeSettingsToProfile(deviceData, written);
    DeviceData loaded{};
    ASSERT_TRUE(loadSettingsFromProfile(written, loaded));
    std::string section;
    for (const std::string_view line : profileLines(written)) {
        // A profile written from nothing has no blank lines, so front() is valid here. The section
        // name is the line without its two brackets.
        if (line.front() == '[') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::string key(line.substr(0, line.find('=')));
        const std::string value(line.substr(line.find('=') + 1));
        EXPECT_TRUE(holdsSettingsKeys(parseIniProfile(crlfLines({"[" + section + "]", key + "=" + value})))) << key;

        IniProfile changed = written;
        // The new value must differ from the old one after loading as well. 1234 occurs nowhere in
        // the varied block and is above the minimum of 200 for PULS. Putting Z in front of a
        // header text changes it even for the full 24-byte line, where the last character then
        // falls off.
        setProfileString(changed, section, key, value.front() == '!' ? "!Z" + value.substr(1) : "1234");
        DeviceData loadedChanged{};
        ASSERT_TRUE(loadSettingsFromProfile(changed, loadedChanged)) << key;
        EXPECT_EQ(differingLines(loaded, loadedChanged).size(), 1u) << "[" << section << "] " << key;
    }
    // Names that merely resemble settings keys do not count: mask and TIMERATE lack their number
    // here, and MOV stands in [RATES] instead of a numbered section.
    EXPECT_FALSE(
        holdsSettingsKeys(parseIniProfile(crlfLines({"[COMMON]", "mask=!", "TIMERATE=1", "[RATES]", "MOV=1"}))));
}

// A zeroed block does not survive a save and load unchanged: its NUL header lines are written as a
// bare marker and come back as 24 blanks, and PULS=0 is written as it is but raised to 200 on
// loading.
TEST_F(SettingsFile, AResetBlockSavesBareMarkersAndLoadsWith200Pulses)
{
    ASSERT_TRUE(saveSettings(deviceData, folder.workingFile()));
    const std::string file = readBytes(folder.workingFile());
    EXPECT_NE(file.find("mask1=!\r\nmask2=!\r\nmask3=!\r\nmask4=!\r\nmask5=!\r\n"), std::string::npos);
    EXPECT_NE(file.find("PULS=0\r\n"), std::string::npos);

    ASSERT_TRUE(loadSettings(deviceData, folder.workingFile()));
    for (int i = 0; i < HEADER_LINE_COUNT; ++i) EXPECT_EQ(lineBytes(i), std::string(24, ' '));
    EXPECT_EQ(deviceData.pulsesPerKm, 200);
}

TEST_F(SettingsFile, LineBreaksInAHeaderLineAreWrittenAsSpaces)
{
    // Written raw, the first line feed would put [RATES1] on a line of its own and turn header
    // text into a section with a MOV key. Each CR and LF becomes one space instead, so "\r\n"
    // gives two, and the space from the final CR is cut as a trailing blank.
    setLine(0, padded("ab\r\n[RATES1]\nMOV=1\r"));
    ASSERT_TRUE(saveSettings(deviceData, folder.workingFile()));
    const std::string file = readBytes(folder.workingFile());
    EXPECT_NE(file.find("\r\nmask1=!ab  [RATES1] MOV=1\r\nmask2=!\r\n"), std::string::npos);

    ASSERT_TRUE(loadSettings(deviceData, folder.workingFile()));
    EXPECT_EQ(lineBytes(0), padded("ab  [RATES1] MOV=1"));
    EXPECT_EQ(deviceData.tariffs[0].MOV, 0);
}

// A missing file is a successful load, not a failure. The block is filled beforehand with a
// pattern to show that every byte is set, even though no key was found.
TEST_F(SettingsFile, AMissingFileLoadsTheDefaults)
{
    std::memset(&deviceData, 0x5A, sizeof deviceData);
    ASSERT_TRUE(loadSettings(deviceData, folder.file("absent.dRk")));
    DeviceData expected{};
    for (auto& line : expected.headerLines) std::memset(line, ' ', HEADER_LINE_LENGTH);
    expected.pulsesPerKm = 200;
    EXPECT_EQ(std::memcmp(&deviceData, &expected, sizeof deviceData), 0);
}

// Blanks and control bytes around a value are cut first, then an enclosing pair of quotes, and
// what remains must begin with "!". A key that is absent gives a blank line, but one that is
// present without the marker fails the load, even when its value is empty.
TEST_F(SettingsFile, HeaderLineKeysLoadByTheMarkerRule)
{
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    const struct {
        const char* what;
        std::string mask2Line;  // the file's line for mask2, or "" for none
        bool loads;
        std::string line2;  // header line 2 after a successful load
    } cases[] = {
        {"missing key", "", true, padded("")},
        {"bare marker", "mask2=!", true, padded("")},
        {"30 characters", "mask2=!" + thirty, true, thirty.substr(0, 24)},
        {"leading spaces kept", "mask2=!   x", true, padded("   x")},
        {"blanks around the value", "mask2 = \t !x \t ", true, padded("x")},
        {"trailing control bytes cut", "mask2=!x\x01\x1f", true, padded("x")},
        {"quoted", "mask2=\"!q\"", true, padded("q")},
        {"present but empty", "mask2=", false, ""},
        {"blank", "mask2=  \x01", false, ""},
        {"no marker", "mask2=text", false, ""},
    };
    for (const auto& c : cases) {
        writeBytes(folder.workingFile(), "[COMMON]\r\nmask1=!first\r\n" + c.mask2Line +
                                             "\r\nmask3=!third\r\n"
                                             "[RATES1]\r\nMOV=42\r\n");
        std::memset(&deviceData, 0x5A, sizeof deviceData);
        const DeviceData before = deviceData;

        EXPECT_EQ(loadSettings(deviceData, folder.workingFile()), c.loads) << c.what;
        EXPECT_EQ(lineBytes(0), padded("first")) << c.what;
        if (c.loads) {
            EXPECT_EQ(lineBytes(1), c.line2) << c.what;
            EXPECT_EQ(lineBytes(2), padded("third")) << c.what;
            EXPECT_EQ(deviceData.tariffs[0].MOV, 42) << c.what;
        } else {
            // Nothing after the bad key is read.
            EXPECT_EQ(std::memcmp(deviceData.headerLines[1], before.headerLines[1], sizeof deviceData - 24), 0)
                << c.what;
        }
    }
}

// 200 is a lower bound that also serves as the default for an absent or empty PULS. There is no
// matching upper bound at 16 bits: 65536 loads unchanged.
TEST_F(SettingsFile, PulsesBelow200LoadAs200)
{
    const struct {
        std::string line;
        std::int32_t pulses;
    } cases[] = {
        {"PULS=150", 200}, {"PULS=-5", 200},  {"PULS=", 200},        {"", 200},
        {"PULS=200", 200}, {"PULS=201", 201}, {"PULS=65536", 65536}, {"PULS=-2147483648", 200},
    };
    for (const auto& c : cases) {
        writeBytes(folder.workingFile(), "[COMMON]\r\n" + c.line + "\r\n");
        ASSERT_TRUE(loadSettings(deviceData, folder.workingFile()));
        EXPECT_EQ(deviceData.pulsesPerKm, c.pulses) << c.line;
    }
}

TEST_F(SettingsFile, TheWorkingFileStaysInTheStartupDirectoryWhenTheCurrentOneChanges)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path elsewhere = folder.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    std::filesystem::current_path(elsewhere);
    const bool saved = saveSettings(deviceData, folder.workingFile());
    // The current directory belongs to the whole process, so it is put back before anything is
    // checked and later tests do not start in the other folder.
    std::filesystem::current_path(previous);

    EXPECT_TRUE(saved);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / WORKING_FILE_NAME));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / WORKING_FILE_NAME));
}

// Paths travel through the settings functions as UTF-8 strings, while the test reaches the same
// places through fsPath. Both folder and file names are Cyrillic, so each part of the path has to
// be converted properly.
TEST_F(SettingsFile, PathsOutsideAsciiWork)
{
    const std::string folderName = "Папка с файлами";
    std::filesystem::create_directory(test::fsPath(folder.file(folderName)));
    const std::string path = folder.file(folderName + "/Тарифы.dRk");
    deviceData.tariffs[4].SET = 1234;
    ASSERT_TRUE(saveSettings(deviceData, path));
    resetDeviceData(deviceData);
    ASSERT_TRUE(loadSettings(deviceData, path));
    EXPECT_EQ(deviceData.tariffs[4].SET, 1234);
}

// What an exit save left, as a test reads it: the reason it failed, or "", and what the rescue
// copy holds, or its reason.
struct ExitLeft {
    std::string reason;
    std::string rescued;
};

// Uses a fixed time so that the name of a rescue copy does not depend on the clock. Both fields
// stay empty when the working file was written; the rescue result is looked at only after that
// save failed.
ExitLeft exitSave(const WorkingFile& workingFile, const DeviceData& block)
{
    const ExitSave save = saveWorkingFileAtExit(workingFile, block, {2026, 5, 1, 14, 22, 5});
    if (save.saved) return {};
    return {saveFailureReason(save.saved),
            save.rescue.saved ? readBytes(save.rescue.path) : "no copy: " + saveFailureReason(save.rescue.saved)};
}

std::string quotedPath(const std::string& path) { return "«" + displayPath(path) + "»"; }

// loadSettings by itself may leave a half-filled block; loadSettingsOrReset must not. In the first
// case mask1 is read before mask2 fails, yet the block must end as all zeros, with neither that
// text nor the 99 set beforehand left in it. The second case also has to replace the backup left
// by the first.
TEST_F(SettingsFile, AFailedLoadResetsTheBlockAndNamesTheFileTheReasonAndTheBackup)
{
    const struct {
        const char* what;
        std::string content;
        std::string reason;
    } cases[] = {
        {"a header line without its marker", "[COMMON]\r\nmask1=!ok\r\nmask2=bad\r\n[RATES1]\r\nMOV=7\r\n",
         "ключ mask2: нет знака «!» в начале строки клише"},
        {"a NUL byte", std::string("[COMMON]\r\nmask1=!o\0k\r\n[RATES1]\r\nMOV=7\r\n", 35), "в файле есть байт NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(folder.workingFile(), c.content);
        deviceData.tariffs[3].MOV = 99;
        messages.clear();

        loadSettingsOrReset(deviceData, reporter(), folder.working);

        const DeviceData zero{};
        EXPECT_EQ(std::memcmp(&deviceData, &zero, sizeof deviceData), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, std::string(LOAD_FAILED_TEXT) + "\n" + quotedPath(folder.workingFile()) + "\n" +
                                        c.reason + "\nПрежний файл сохранен как " +
                                        quotedPath(folder.file(WORKING_FILE_BACKUP_NAME)));
        EXPECT_EQ(messages[0].caption, "Ошибка");
        EXPECT_EQ(readBytes(folder.file(WORKING_FILE_BACKUP_NAME)), c.content);
    }
}

// A path that leads nowhere, whichever part of it is missing, names a missing file, not an
// unreadable one ("C:\\нет\\файла.dRk" on Windows gave a read error).
TEST_F(SettingsFile, AFileWhoseFolderIsNotThereIsMissing)
{
    writeBytes(folder.file("plain.dRk"), "[RATES1]\r\nMOV=5\r\n");
    // The second path goes through a plain file as if it were a folder, for which POSIX systems
    // report a different error from a missing entry. Both must count as MISSING, because a missing
    // file loads the defaults while an unreadable one is an error.
    for (const std::string& path : {folder.file("нет/файла.dRk"), folder.file("plain.dRk/файла.dRk")}) {
        SCOPED_TRACE(path);
        IniProfile profile;
        IniUnreadable why = IniUnreadable::NONE;
        EXPECT_EQ(readIniProfile(path, profile, why), IniReadStatus::MISSING);
        EXPECT_EQ(why, IniUnreadable::NONE);
    }
}

TEST_F(SettingsFile, AGoodLoadSaysNothing)
{
    writeBytes(folder.workingFile(), "[RATES2]\r\nSTOP=5\r\n");
    loadSettingsOrReset(deviceData, reporter(), folder.working);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(deviceData.tariffs[1].STOP, 5);
}

// The backup keeps the old file whole, so the exit save writes a new one: the block's keys and
// the old file's port mapping, which a bad byte elsewhere in it does not spoil.
TEST_F(SettingsFile, AWorkingFileThatFailsToLoadIsBackedUpAndReplacedWholeWithItsPorts)
{
    // The explicit length is needed because the text contains NULs, at which a plain C string
    // would end. One sits in COM2's value and one in mask1, so the port reader has to drop a
    // damaged entry while keeping COM1.
    const std::string bad = std::string("; note\r\n[PORTS]\r\nCOM1=/dev/ttyUSB3\r\nCOM2=bad\0name\r\n"
                                        "[COMMON]\r\nmask1=!a\0b\r\n[RATES1]\r\nMOV=12345\r\n",
                                        82);
    writeBytes(folder.workingFile(), bad);
    writeBytes(folder.file(WORKING_FILE_BACKUP_NAME), "an older backup");

    loadSettingsOrReset(deviceData, reporter(), folder.working);
    // The failed load records its decision in the working-file state, which the exit save reads
    // later. REPLACE means the old content is not merged: the new file starts with [PORTS], and
    // the "; note" line is gone from it.
    EXPECT_EQ(folder.working.atExit, WorkingFileAtExit::REPLACE);
    EXPECT_EQ(readPortsSection(folder.workingFile(), 4), (std::map<int, std::string>{{1, "/dev/ttyUSB3"}}));
    deviceData.tariffs[0].MOV = 700;
    EXPECT_EQ(exitSave(folder.working, deviceData).reason, "");

    EXPECT_EQ(readBytes(folder.file(WORKING_FILE_BACKUP_NAME)), bad);
    const std::string saved = readBytes(folder.workingFile());
    EXPECT_TRUE(saved.starts_with("[PORTS]\r\nCOM1=/dev/ttyUSB3\r\n[COMMON]\r\nmask1=!\r\n")) << saved;
    DeviceData reread{};
    ASSERT_TRUE(loadSettings(reread, workingFilePath(folder.working)));
    EXPECT_EQ(reread.tariffs[0].MOV, 700);
    // The single message comes from the failed load. The exit save hands its outcome back as a
    // result and reports nothing through the callback.
    EXPECT_EQ(messages.size(), 1u);
}

// Without a backup, overwriting the working file would destroy the last copy of its content. The
// exit save therefore refuses with KEPT, leaves the bytes alone, and puts the block, including the
// edit made after the load, into a rescue copy.
TEST_F(SettingsFile, AWorkingFileThatCannotBeBackedUpIsKeptAtExitAndTheBlockRescued)
{
    const std::string bad = "[COMMON]\r\nmask1=no marker\r\n[RATES1]\r\nMOV=12345\r\n";
    writeBytes(folder.workingFile(), bad);
    std::filesystem::create_directory(folder.path() / WORKING_FILE_BACKUP_NAME);  // the backup's place is taken

    loadSettingsOrReset(deviceData, reporter(), folder.working);
    deviceData.tariffs[0].MOV = 700;
    const ExitLeft left = exitSave(folder.working, deviceData);

    EXPECT_EQ(readBytes(folder.workingFile()), bad);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.ends_with("\nРезервная копия " + quotedPath(folder.file(WORKING_FILE_BACKUP_NAME)) +
                                           " не создана: на месте файла стоит папка\n" + KEPT_AT_EXIT_TEXT))
        << messages[0].text;
    EXPECT_EQ(left.reason, saveFailureReason({.failure = SaveFailure::KEPT, .detail = {}, .link = {}}));
    EXPECT_NE(left.rescued.find("[RATES1]\r\nMOV=700\r\n"), std::string::npos) << left.rescued;
}

TEST_F(SettingsFile, AnotherFileThatFailsToLoadIsNotBackedUp)
{
    writeBytes(folder.file("other.dRk"), "[COMMON]\r\nmask1=\r\n");
    // Passing a plain path instead of the working-file state selects the load without a backup, so
    // the message is just the failure text with no line about a saved copy.
    loadSettingsOrReset(deviceData, reporter(), folder.file("other.dRk"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / WORKING_FILE_BACKUP_NAME));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "other.dRk.bak"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, loadFailedText(folder.file("other.dRk"), "ключ mask1: нет знака «!» в начале строки клише"));
}

TEST_F(SettingsFile, OpeningTakesThePathAndClearsModifiedWhetherOrNotTheLoadWorks)
{
    const struct {
        std::string content;
        bool loads;
    } cases[] = {{"[RATES1]\r\nMOV=5\r\n", true}, {"[COMMON]\r\nmask1=x\r\n[RATES1]\r\nMOV=5\r\n", false}};
    for (const auto& c : cases) {
        const std::string path = folder.file("open.dRk");
        writeBytes(path, c.content);
        // Both fields start with values that the open must change, so a document state left
        // untouched cannot pass. A failed open still takes the new name, but with the block reset,
        // hence the expected MOV of 0.
        documentState = {"before", true};
        messages.clear();

        openFileConfirmed(path, deviceData, documentState, reporter());

        EXPECT_EQ(documentState.fileName, path);
        EXPECT_FALSE(documentState.modified);
        EXPECT_EQ(deviceData.tariffs[0].MOV, c.loads ? 5 : 0);
        EXPECT_EQ(messages.size(), c.loads ? 0u : 1u);
    }
}

// A save that fails leaves the document as it was: its name is still the file the block came from.
TEST_F(SettingsFile, SavingTakesThePathAndClearsModifiedOnlyWhenTheFileWasWritten)
{
    const struct {
        std::string path;
        bool written;
    } cases[] = {{folder.file("saved.dRk"), true}, {folder.file("no such folder/saved.dRk"), false}};
    for (const auto& c : cases) {
        documentState = {"before", true};
        messages.clear();

        saveFileConfirmed(c.path, deviceData, documentState, reporter());

        EXPECT_EQ(documentState.fileName, c.written ? c.path : "before");
        EXPECT_EQ(documentState.modified, !c.written);
        // The save must not create the missing folder in order to succeed.
        EXPECT_EQ(std::filesystem::exists(test::fsPath(c.path)), c.written);
        if (c.written) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "Запись данных в файл не произведена\n" + quotedPath(c.path) + "\nнет такой папки");
            EXPECT_EQ(messages[0].caption, "Ошибка");
        }
    }
}

#ifndef _WIN32
// In the last case the folder would allow the file to be replaced, since on POSIX a rename over a
// file needs rights on the folder and not on the file. The save must nevertheless respect the
// read-only bit and refuse.
TEST_F(SettingsFile, ASaveThatTheFolderRefusesSaysWhyAndKeepsTheFile)
{
    const std::string old = "[RATES1]\r\nMOV=5\r\n";
    const struct {
        const char* what;
        std::filesystem::perms folderMode;
        std::optional<std::filesystem::perms> fileMode;  // nothing: no file yet
        std::string reason;
    } cases[] = {
        {"a new file in a read-only folder", std::filesystem::perms(0555), std::nullopt, "Нет прав на запись в папку"},
        {"a read-only file in a read-only folder", std::filesystem::perms(0555), std::filesystem::perms(0444),
         "нет прав доступа к файлу"},
        {"a read-only file in a folder open to all", std::filesystem::perms(0777), std::filesystem::perms(0444),
         "нет прав доступа к файлу"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path place = folder.path() / c.what;
        std::filesystem::create_directory(place);
        const std::string path = test::utf8(place / "file.dRk");
        if (c.fileMode) {
            writeBytes(path, old);
            std::filesystem::permissions(place / "file.dRk", *c.fileMode);
        }
        // The folder is locked last, because the file could not be created in it afterwards.
        std::filesystem::permissions(place, c.folderMode);

        // Permission bits do not hold back a superuser, so the save has to run as an ordinary
        // user. Everything the checks need from inside is returned as one string: each message
        // followed by "|", then the modified state, so one message gives "text|modified". Without
        // a result the test is skipped.
        const std::optional<std::string> outcome = test::runUnprivileged([&] {
            documentState = {"before", true};
            messages.clear();
            saveFileConfirmed(path, deviceData, documentState, reporter());
            std::string seen;
            for (const std::string& text : texts()) seen += text + "|";
            return seen + (documentState.modified ? "modified" : "not modified");
        });
        if (!outcome) GTEST_SKIP() << "no user whom permission bits keep out";

        EXPECT_EQ(*outcome, std::string(SAVE_FAILED_TEXT) + "\n" + quotedPath(path) + "\n" + c.reason + "|modified");
        EXPECT_EQ(std::filesystem::exists(place / "file.dRk"), c.fileMode.has_value());
        if (c.fileMode) {
            EXPECT_EQ(readBytes(path), old);
        }
    }
}

// A folder that takes no new file, with the working file in it writable: the exit save writes
// the file itself, keeping the old content in memory to put back when the write fails.
TEST_F(SettingsFile, AWritableWorkingFileInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    const std::string old = "; kept\r\n[RATES1]\r\nMOV=5\r\n";
    enum class Ends { WRITTEN, KEPT };
    const struct {
        const char* what;
        // Writing in place would change the content under both names, so such a file is left alone
        // and the folder's refusal is given as the reason.
        bool secondName;        // the file has another name (a hard link) in the folder
        // A limit of 100 bytes is too small for the full set of keys but leaves room for the 25
        // bytes of old content, so the write breaks off part of the way and the old content can
        // still be put back.
        long largestWrite = 0;  // the largest file this process may write (0: no limit)
        std::string reason;
        Ends ends;
    } cases[] = {
        {.what = "a writable file", .secondName = false, .reason = "", .ends = Ends::WRITTEN},
        {.what = "a file with a second name",
         .secondName = true,
         .reason = "Нет прав на запись в папку",
         .ends = Ends::KEPT},
        {.what = "a write that fails part of the way",
         .secondName = false,
         .largestWrite = 100,
         .reason = std::system_category().message(EFBIG),
         .ends = Ends::KEPT},
    };
    fillVariedBlock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path place = folder.path() / c.what;
        std::filesystem::create_directory(place);
        folder.working.startupDirectory = test::utf8(place);
        writeBytes(workingFilePath(folder.working), old);
        // The file must be writable for the unprivileged user, so that only the folder stands in
        // the way.
        std::filesystem::permissions(test::fsPath(workingFilePath(folder.working)), std::filesystem::perms(0666));
        if (c.secondName)
            std::filesystem::create_hard_link(test::fsPath(workingFilePath(folder.working)), place / "second name");
        std::filesystem::permissions(place, std::filesystem::perms(0555));
        // Taken after the file and its link are in place. Creating, removing or renaming an entry
        // would move the folder's modification time, while rewriting an existing file's content
        // does not, so an unchanged time at the end shows that no temporary file was used.
        const auto before = std::filesystem::last_write_time(place);

        const std::optional<std::string> outcome = test::runUnprivileged([&] {
            // A write beyond the limit raises SIGXFSZ, which ends the process by default. Ignoring
            // it lets the write fail with EFBIG, the error whose text the case expects.
            if (c.largestWrite > 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{static_cast<rlim_t>(c.largestWrite), static_cast<rlim_t>(c.largestWrite)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            const ExitSave save = saveWorkingFileAtExit(folder.working, deviceData, {});
            return save.saved ? std::string() : saveFailureReason(save.saved);
        });
        if (!outcome) GTEST_SKIP() << "no user whom permission bits keep out";

        EXPECT_EQ(*outcome, c.reason);
        const std::string after = readBytes(workingFilePath(folder.working));
        if (c.ends == Ends::KEPT) {
            EXPECT_EQ(after, old);
        } else {
            EXPECT_TRUE(after.starts_with("; kept\r\n[RATES1]\r\nMOV=1000\r\n")) << after;
            DeviceData reread{};
            ASSERT_TRUE(loadSettings(reread, workingFilePath(folder.working)));
            // Only the tariffs are compared, because the varied block's header lines and its PULS
            // of -3 do not come back unchanged from a load.
            EXPECT_EQ(std::memcmp(&reread.tariffs, &deviceData.tariffs, sizeof reread.tariffs), 0);
        }
        EXPECT_EQ(std::filesystem::last_write_time(place), before) << "no entry of the folder changed";
    }
}
#endif

// Whatever keeps the working file from taking the block at exit, a rescue copy holds it, and
// the message names the working file, the reason and the copy.
TEST_F(SettingsFile, AnExitSaveThatCannotWriteRescuesTheBlockAndSaysWhereAndWhy)
{
    deviceData.pulsesPerKm = 750;
    std::filesystem::create_directory(folder.path() / WORKING_FILE_NAME);  // a folder at the working file's name

    // The copy's name is the working file's name with the given date and time, each part filled to
    // two digits: 14, 22, 5 gives 142205. Saving twice with the same time forces a name clash,
    // which must be settled by a number and not by overwriting the first copy.
    const ExitSave save = saveWorkingFileAtExit(folder.working, deviceData, {2026, 5, 1, 14, 22, 5});
    const ExitSave second = saveWorkingFileAtExit(folder.working, deviceData, {2026, 5, 1, 14, 22, 5});

    ASSERT_FALSE(save.saved);
    ASSERT_TRUE(save.rescue.saved) << saveFailureReason(save.rescue.saved);
    EXPECT_EQ(save.rescue.path, test::utf8(folder.rescueFolder() / "dRk.cfG-2026-05-01-142205.dRk"));
    EXPECT_EQ(second.rescue.path, test::utf8(folder.rescueFolder() / "dRk.cfG-2026-05-01-142205-2.dRk"))
        << "a second copy in the same second takes a name of its own";
    DeviceData rescued{};
    ASSERT_TRUE(loadSettings(rescued, save.rescue.path));
    EXPECT_EQ(rescued.pulsesPerKm, 750);
    EXPECT_EQ(exitSaveFailedText(save), "Запись данных в файл не произведена\n" + quotedPath(folder.workingFile()) +
                                            "\nна месте файла стоит папка\nДанные сохранены в файле\n" +
                                            quotedPath(save.rescue.path));
    // The same facts as in the text above, but on one line: colons and a semicolon take the place
    // of the line breaks.
    EXPECT_EQ(exitSaveFailedLine(save), "Запись данных в файл не произведена: " + quotedPath(folder.workingFile()) +
                                            ": на месте файла стоит папка; данные сохранены в " +
                                            quotedPath(save.rescue.path));
}

TEST_F(SettingsFile, AnExitSaveWithNowhereToRescueTheBlockSaysSoToo)
{
    folder.working.startupDirectory = folder.file("gone");
    // A plain file at this place keeps the rescue folder from being created beneath it, so both
    // the working file and the copy fail. The expected line takes the rescue reason from the
    // result itself, which fixes where it appears without fixing its wording.
    test::writeBytes(test::utf8(folder.path() / "data"), "a file where the data folder should be");

    const ExitSave save = saveWorkingFileAtExit(folder.working, deviceData, {});

    EXPECT_FALSE(save.saved);
    EXPECT_FALSE(save.rescue.saved);
    EXPECT_EQ(exitSaveFailedLine(save), "Запись данных в файл не произведена: " +
                                            quotedPath(folder.file("gone") + "/dRk.cfG") +
                                            ": нет такой папки; запасная копия данных не создана: " +
                                            saveFailureReason(save.rescue.saved));
}

}  // namespace
}  // namespace taxi
