// A settings file's keys against what the window program writes: each value nobody chose is
// named with what the load makes of it, and every file the program itself saves passes.
#include "files/written_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/code_pages.h"
#include "data/device_data.h"
#include "forms/editor_rules.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "temp_folder.h"

namespace taxi {
namespace {

// A file as the program saves a block of its editors' making, with one key's line replaced.
std::string savedFileWith(const std::string& section, const std::string& key, const std::optional<std::string>& value)
{
    DeviceData block{};
    resetDeviceData(block);
    block.pulsesPerKm = 1000;
    IniProfile profile = parseIniProfile(settingsFileText(block));
    std::string text;
    std::string current;
    for (const std::string_view line : profileLines(profile)) {
        if (line.starts_with('[')) current = std::string(line.substr(1, line.size() - 2));
        const bool replaced = current == section && line.starts_with(key + "=");
        if (!replaced) {
            text += std::string(line) + "\r\n";
        } else if (value) {
            text += key + "=" + *value + "\r\n";
        }
    }
    return text;
}

std::vector<KeyProblem> problemsOf(const std::string& file) { return keysNotAsWritten(parseIniProfile(file)); }

TEST(WrittenForm, EachValueNobodyChoseIsNamedWithWhatTheLoadMakesOfIt)
{
    const std::string tooLong = std::string(30, 'x');
    const struct {
        const char* section;
        const char* key;
        std::optional<std::string> value;  // nothing: the key left out
        std::string loadsAs;
        std::string why;
    } cases[] = {
        {"RATES1", "MOV", "2147483648", "-2147483648", "сумма — от 0 до 9999999 копеек"},
        {"RATES1", "MOV", "4294967296", "0", "сумма — от 0 до 9999999 копеек"},
        {"RATES2", "STOP", "1e3", "1", "не целое число в записи программы"},
        {"RATES3", "SET", "12abc", "12", "не целое число в записи программы"},
        {"RATES4", "ABON", "\" 1 2\"", "1", "не целое число в записи программы"},
        {"RATES5", "MOV", "007", "7", "не целое число в записи программы"},
        {"RATES5", "MOV", "-0", "0", "не в записи программы"},
        {"RATES6", "MOV", "-5", "-5", "сумма — от 0 до 9999999 копеек"},
        {"RATES7", "MOV", "10000000", "10000000", "сумма — от 0 до 9999999 копеек"},
        {"RATES8", "MOV", std::nullopt, "0", "нет ключа"},
        {"COMMON", "PULS", "50", "200", "от 200 до 65535"},
        {"COMMON", "PULS", "0", "200", "от 200 до 65535"},
        {"COMMON", "PULS", std::nullopt, "200", "нет ключа"},
        {"COMMON", "PULS", "65536", "65536", "от 200 до 65535"},
        {"COMMON", "TIMERATE1", "2360", "2360", "часы — от 0 до 23, минуты — от 0 до 59"},
        {"COMMON", "TIMERATE2", "2400", "2400", "часы — от 0 до 23, минуты — от 0 до 59"},
        {"COMMON", "mask2", "!" + tooLong, "«" + std::string(24, 'x') + "»", "длиннее 24 байт"},
        {"COMMON", "mask3", "!Такси «Юг»", "«" + oemToUtf8("!Такси «Юг»").substr(1) + "»",
         "символа ««» нет в кодовой странице 866"},
        {"COMMON", "mask4", "!Такси", "«" + oemToUtf8("Такси") + "»", "строка записана в UTF-8, а не в кодовой странице 866"},
        {"COMMON", "mask5", std::nullopt, "«»", "нет ключа"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.value_or("(none)"));
        const std::vector<KeyProblem> problems = problemsOf(savedFileWith(c.section, c.key, c.value));
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].section, c.section);
        EXPECT_EQ(problems[0].key, c.key);
        EXPECT_EQ(problems[0].value, c.value);
        EXPECT_EQ(problems[0].loadsAs, c.loadsAs);
        EXPECT_EQ(problems[0].why, c.why);
    }
}

TEST(WrittenForm, AProblemReadsAsOneLine)
{
    EXPECT_EQ(keyProblemText({"RATES1", "MOV", "12abc", "12", "не целое число в записи программы"}),
              "[RATES1] MOV=12abc: загрузка даст 12 — не целое число в записи программы");
    EXPECT_EQ(keyProblemText({"COMMON", "PULS", std::nullopt, "200", "нет ключа"}),
              "[COMMON] PULS (нет): загрузка даст 200 — нет ключа");
}

// What the window program saves from a block its editors made, or from a block it loaded (a
// hand-edited file's lax values included, as the load made them), passes: the check refuses
// only what no editor and no save of the program writes.
TEST(WrittenForm, EveryFileTheProgramSavesFromALoadedOrEditedBlockPasses)
{
    test::WorkingFolder folder;
    DeviceData edited{};
    resetDeviceData(edited);
    // Code page 866 text that is also valid UTF-8 by chance ("уже так") is no UTF-8 text.
    const char* lines[] = {"  Такси №1", "уже так", "", "ТЕЛ. 22-30-00 ║ ░▒▓", "Спасибо! Ждём Вас ещё"};
    for (int i = 0; i < HEADER_LINE_COUNT; ++i)
        ASSERT_FALSE(storeHeaderLineField(edited, i, lines[i])) << lines[i];
    storeTariffFields(edited, 0, {"9999999", "0", "1", "250"});
    storeTariffFields(edited, 8, {"0", "9999999", "0", "0"});
    ASSERT_EQ(storeSwitchOnTimeFields(edited, SWITCH_ON_TIME_FIELDS, 0, "23", "59"), SwitchOnTimeCheck::STORED);
    ASSERT_EQ(storeSwitchOnTimeFields(edited, SWITCH_ON_TIME_FIELDS, 1, "", ""), SwitchOnTimeCheck::STORED);
    ASSERT_FALSE(storeNumberField(edited, PULSES_FIELD, 0, "65535"));

    folder.write("lax.dRk", "[COMMON]\r\nmask1=!  lead \r\nPULS=150\r\n[RATES1]\r\nMOV=12abc\r\nSTOP=+7\r\n");
    DeviceData loaded{};
    ASSERT_TRUE(loadSettings(loaded, folder.file("lax.dRk")));

    for (const DeviceData* block : {&edited, &loaded}) {
        ASSERT_TRUE(saveSettings(*block, folder.file("saved.dRk")));
        IniProfile saved;
        ASSERT_EQ(readIniProfile(folder.file("saved.dRk"), saved), IniReadStatus::READ);
        for (const KeyProblem& problem : keysNotAsWritten(saved)) ADD_FAILURE() << keyProblemText(problem);
    }
}

}  // namespace
}  // namespace taxi
