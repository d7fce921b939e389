// The settings reader and writer beside Windows' own profile functions, on the same starting
// files: what a save leaves in the file, byte for byte, and what each side reads, key for key,
// before the save and after it. Windows only; under Wine it checks against Wine's functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/device_data.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "temp_folder.h"

namespace taxi {
namespace {

namespace fs = std::filesystem;

using test::readBytes;
using test::writeBytes;

// One file under the two names that the two sides open it by.
struct FilePaths {
    std::string utf8;  // the program's own functions
    std::string ansi;  // the A functions of Windows, which need a full path
};

// The path of a folder in the ANSI code page, or its short form when a name does not fit that code page.
std::optional<std::string> ansiPath(const fs::path& path)
{
    std::wstring wide = path.native();
    for (int attempt = 0; attempt < 2; ++attempt) {
        BOOL lossy = FALSE;
        const int size =
            ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
        if (size > 0 && !lossy) {
            std::string ansi(static_cast<std::size_t>(size), '\0');
            ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi.data(), size, nullptr, nullptr);
            ansi.resize(static_cast<std::size_t>(size - 1));
            return ansi;
        }
        const DWORD shortSize = ::GetShortPathNameW(path.c_str(), nullptr, 0);
        if (shortSize == 0) return std::nullopt;
        wide.assign(shortSize, L'\0');
        wide.resize(::GetShortPathNameW(path.c_str(), wide.data(), shortSize));
    }
    return std::nullopt;
}

// One of the 44 writes of a save, in the order of a save.
struct KeyWrite {
    std::string section, key, value;
};

std::vector<KeyWrite> saveWrites(const DeviceData& block)
{
    std::vector<KeyWrite> writes;
    for (int i = 0; i < HEADER_LINE_COUNT; ++i)
        writes.push_back(
            {"COMMON", "mask" + std::to_string(i + 1), trimTrailingBlanks("!" + headerLineText(block, i))});
    const char* amountKeys[] = {"MOV", "STOP", "SET", "ABON"};
    for (int n = 0; n < TARIFF_COUNT; ++n) {
        const TariffRecord& t = block.tariffs[n];
        const std::int32_t amounts[] = {t.MOV, t.STOP, t.SET, t.ABON};
        for (int k = 0; k < 4; ++k)
            writes.push_back({"RATES" + std::to_string(n + 1), amountKeys[k], std::to_string(amounts[k])});
    }
    writes.push_back({"COMMON", "TIMERATE1", std::to_string(block.switchOnTimes[0])});
    writes.push_back({"COMMON", "TIMERATE2", std::to_string(block.switchOnTimes[1])});
    writes.push_back({"COMMON", "PULS", std::to_string(block.pulsesPerKm)});
    return writes;
}

// Header lines in code page 866, as the meter holds them, or in ASCII only.
enum class HeaderLines { OEM, ASCII };

// A block with something different in every field.
DeviceData filledBlock(HeaderLines kind)
{
    DeviceData block;
    resetDeviceData(block);
    const char* oem[] = {"\x92\xa0\xaa\xe1\xa8 \xfc"
                         "1",
                         "  \x8f\xe0\xa8\xa2\xa5\xe2 \xe9\xef\xfe", "", "=;[x]\"q\"", "ABCDEFGHIJKLMNOPQRSTUVWX"};
    const char* ascii[] = {"Taxi 1", "  leading", "", "=;[x]\"q\"", "ABCDEFGHIJKLMNOPQRSTUVWX"};
    const char* const* lines = kind == HeaderLines::OEM ? oem : ascii;
    for (int i = 0; i < HEADER_LINE_COUNT; ++i) storeHeaderLine(block, i, lines[i], std::strlen(lines[i]));
    for (int n = 0; n < TARIFF_COUNT; ++n)
        block.tariffs[n] = {1000 * (n + 1), -(n + 1), 10 * n + 1, n == 8 ? -2147483647 - 1 : n};
    block.switchOnTimes[0] = 2230;
    block.switchOnTimes[1] = 730;
    block.pulsesPerKm = 6000;
    return block;
}

struct KeyName {
    std::string section, key;
};

// Every key that a load reads, then the row's own.
std::vector<KeyName> keysToRead(const DeviceData& block, const std::vector<KeyName>& extra)
{
    std::vector<KeyName> keys;
    for (const KeyWrite& w : saveWrites(block)) keys.push_back({w.section, w.key});
    keys.insert(keys.end(), extra.begin(), extra.end());
    return keys;
}

constexpr const char* TEXT_DEFAULT = "<default>";
constexpr std::int32_t NUMBER_DEFAULT = -77;

// A key's value as a text and as a number.
struct Read {
    std::string text;
    std::int32_t number;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read)
{
    return out << '"' << read.text << "\" " << read.number;
}

std::vector<Read> windowsReads(const FilePaths& file, const std::vector<KeyName>& keys)
{
    std::vector<Read> reads;
    for (const KeyName& k : keys) {
        char buffer[200];
        const DWORD length = ::GetPrivateProfileStringA(k.section.c_str(), k.key.c_str(), TEXT_DEFAULT, buffer,
                                                        sizeof buffer, file.ansi.c_str());
        const UINT number =
            ::GetPrivateProfileIntA(k.section.c_str(), k.key.c_str(), NUMBER_DEFAULT, file.ansi.c_str());
        reads.push_back({std::string(buffer, length), static_cast<std::int32_t>(number)});
    }
    return reads;
}

std::vector<Read> ownReads(const FilePaths& file, const std::vector<KeyName>& keys)
{
    IniProfile profile;
    EXPECT_NE(readIniProfile(file.utf8, profile), IniReadStatus::UNREADABLE);
    std::vector<Read> reads;
    for (const KeyName& k : keys)
        reads.push_back({profileString(profile, k.section, k.key, TEXT_DEFAULT),
                         profileInt(profile, k.section, k.key, NUMBER_DEFAULT)});
    return reads;
}

// Both sides read the same from the file; what Windows read, for comparing files.
std::vector<Read> expectSameReads(const FilePaths& file, const std::vector<KeyName>& keys, const char* when)
{
    const std::vector<Read> windows = windowsReads(file, keys);
    const std::vector<Read> own = ownReads(file, keys);
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(own[i], windows[i]) << when << ": [" << keys[i].section << "] " << keys[i].key;
    return windows;
}

void applyWindowsSave(const DeviceData& block, const FilePaths& file)
{
    for (const KeyWrite& w : saveWrites(block))
        ::WritePrivateProfileStringA(w.section.c_str(), w.key.c_str(), w.value.c_str(), file.ansi.c_str());
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.ansi.c_str());  // out of the cache, onto the disk
}

// The program's own form of a file: what its first save of filledBlock's block writes, line by line.
std::string ownForm(const std::string& lineEnd = "\r\n", const std::string& beforeRates = "")
{
    std::string text = "[COMMON]" + lineEnd;
    for (int i = 1; i <= 5; ++i) text += "mask" + std::to_string(i) + "=!old" + lineEnd;
    text += "TIMERATE1=0" + lineEnd + "TIMERATE2=0" + lineEnd + beforeRates + "PULS=200" + lineEnd;
    for (int n = 1; n <= 9; ++n) {
        text += "[RATES" + std::to_string(n) + "]" + lineEnd;
        for (const char* key : {"MOV", "STOP", "SET", "ABON"}) text += std::string(key) + "=5" + lineEnd;
    }
    return text;
}

struct Row {
    const char* what;
    std::optional<std::string> start = {};  // nothing: no file before the save
    std::vector<KeyName> extraKeys = {};    // read besides the settings keys
    // Where the bytes may differ, the reason: the Windows writer rewrites every line of the file,
    // a save here only the lines of its keys. The values read must agree all the same.
    const char* ownRule = nullptr;
    // Windows takes a file that begins with the UTF-8 byte-order mark for UTF-8 and converts every
    // value between it and the ANSI code page. Here a header line is the bytes of code page 866 in
    // every file, as the format has them, so the rows with the mark save header lines in ASCII.
    HeaderLines headerLines = HeaderLines::OEM;
};

const char* const KEEPS_UNTOUCHED_LINES =
    "kept as it was: Windows drops blank lines and rewrites spaces around = and brackets on lines no save writes";

const Row ROWS[] = {
    {.what = "a new file"},
    {.what = "the program's own form", .start = ownForm()},
    {.what = "the working file with its port names",
     .start = ownForm() + "[PORTS]\r\nCOM1=COM7\r\n",
     .extraKeys = {{"PORTS", "COM1"}}},
    {.what = "comments",
     .start = "; settings of car 12\r\n[COMMON]\r\n;mask1=!commented\r\nmask2=!b\r\n#note\r\n[RATES1]\r\n;end\r\n",
     .extraKeys = {{"COMMON", "mask1"}, {"RATES1", "MOV"}}},
    {.what = "extra sections and keys",
     .start =
         "[EXTRA]\r\nMOV=9\r\n[COMMON]\r\nother=keep\r\nmask3=!c\r\n[RATES2]\r\nSTOP=4\r\nnote=x\r\n[MORE]\r\nk=v\r\n",
     .extraKeys = {{"EXTRA", "MOV"}, {"COMMON", "other"}, {"RATES2", "note"}, {"MORE", "k"}}},
    {.what = "keys before the first section", .start = "top=1\r\nPULS=900\r\n[COMMON]\r\nmask1=!a\r\n"},
    {.what = "odd letter case",
     .start = "[common]\r\nMASK1=!a\r\nPuls=300\r\n[rates1]\r\nmov=5\r\nAbOn=6\r\n[Rates2]\r\nstop=7\r\n"},
    {.what = "duplicated sections and keys",
     .start = "[RATES1]\r\nMOV=1\r\nMOV=2\r\n[COMMON]\r\nmask1=!a\r\n[rates1]\r\nSTOP=3\r\n"},
    {.what = "bare names", .start = "[COMMON]\r\nmask1\r\nPULS\r\n[RATES1]\r\nMOV\r\nMOV=4\r\n"},
    {.what = "quotes",
     .start = "[COMMON]\r\nmask1=\"!q\"\r\nmask2='!s'\r\nmask3=\"!open\r\n[RATES1]\r\nMOV=\"12\"\r\nSTOP='13'\r\n"},
    {.what = "numbers in every form the reader takes",
     .start = "[RATES1]\r\nMOV=+7\r\nSTOP=0x1F\r\nSET=-0x10\r\nABON=0b101\r\n"
              "[RATES2]\r\nMOV=0o17\r\nSTOP=017\r\nSET=99999999999\r\nABON=-2147483649\r\n"
              "[RATES3]\r\nMOV=12abc\r\nSTOP=\"15\"\r\nSET='16'\r\nABON=\r\n"
              "[RATES4]\r\nMOV=0X1f\r\nSTOP=- 5\r\nSET=\x01 5\r\nABON=0000000000000000000000000000001\r\n"
              "[RATES5]\r\nMOV=0x\r\nSTOP=0b2\r\nSET=0xFFFFFFFF\r\nABON=-0b11\r\n"
              "[COMMON]\r\nTIMERATE1=4294967295\r\nTIMERATE2=\"\"\r\nPULS=150\r\n"},
    {.what = "a byte-order mark", .start = "\xEF\xBB\xBF" + ownForm(), .headerLines = HeaderLines::ASCII},
    {.what = "a byte-order mark before extra keys",
     .start = "\xEF\xBB\xBFnote=1\r\n[COMMON]\r\nmask1=!a\r\n[EXTRA]\r\nk=v\r\n",
     .extraKeys = {{"EXTRA", "k"}},
     .headerLines = HeaderLines::ASCII},
    {.what = "a line holding only [", .start = ownForm("\r\n", "[\r\n")},
    {.what = "a section line missing its ]",
     .start = "[COMMON]\r\nmask1=!a\r\n[RATES1\r\nMOV=5\r\n[RATES2]\r\nMOV=6\r\n[COMMON\r\nPULS=300\r\n",
     .extraKeys = {{"COMMON", "MOV"}}},
    {.what = "a section name up to the last ]",
     .start = "[RATES1]x]\r\nMOV=5\r\n[ RATES2 ] ; second\r\nMOV=6\r\n",
     .extraKeys = {{"RATES1]x", "MOV"}},
     .ownRule = KEEPS_UNTOUCHED_LINES},
    {.what = "LF-only line ends", .start = ownForm("\n")},
    {.what = "CR-only line ends", .start = ownForm("\r")},
    {.what = "mixed line ends",
     .start = "[COMMON]\rmask1=!a\nmask2=!b\r\n[RATES1]\n\rMOV=3\r",
     .ownRule = KEEPS_UNTOUCHED_LINES},
    {.what = "blank lines and spaces",
     .start = "\r\n[COMMON]\r\nmask1 = !a\r\nnote = kept\r\n\r\n  [RATES1]  \r\n\tMOV\t=\t3\r\n\r\n",
     .extraKeys = {{"COMMON", "note"}},
     .ownRule = KEEPS_UNTOUCHED_LINES},
};

TEST(WindowsProfileFunctions, ReadAndWriteSettingsFilesAsThisProgramDoes)
{
    test::TempFolder folder;
    const std::optional<std::string> ansiFolder = ansiPath(folder.path());
    if (!ansiFolder) GTEST_SKIP() << "the temporary folder has no name in the ANSI code page";
    int rowNumber = 0;
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.what);
        const DeviceData block = filledBlock(row.headerLines);
        const std::string stem = "row" + std::to_string(++rowNumber);
        // Each file has a name of its own, so that nothing Windows keeps of a file it read stands in for another.
        auto paths = [&](const std::string& name) {
            return FilePaths{test::utf8(folder.path() / (stem + name)), *ansiFolder + "\\" + stem + name};
        };
        const FilePaths before = paths("-before.ini");
        const FilePaths windows = paths("-windows.ini");
        const FilePaths own = paths("-own.ini");
        const std::vector<KeyName> keys = keysToRead(block, row.extraKeys);
        if (row.start) {
            for (const FilePaths* file : {&before, &windows, &own}) writeBytes(file->utf8, *row.start);
        }

        expectSameReads(before, keys, "before the save");

        applyWindowsSave(block, windows);
        ASSERT_TRUE(saveSettings(block, own.utf8));

        if (!row.ownRule) {
            EXPECT_EQ(readBytes(own.utf8), readBytes(windows.utf8));
        }
        const std::vector<Read> afterOwnSave = expectSameReads(own, keys, "after the program's save");
        const std::vector<Read> afterWindowsSave = expectSameReads(windows, keys, "after Windows' save");
        EXPECT_EQ(afterOwnSave, afterWindowsSave);
    }
}

}  // namespace
}  // namespace taxi
