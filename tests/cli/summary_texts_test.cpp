// What --json prints, the differing lines as text, and the progress line.
#include <gtest/gtest.h>

#include <cstring>

#include "cli/common/json_text.h"
#include "cli/common/progress_bar.h"
#include "cli/common/terminal_texts.h"

namespace taxi::cli {
namespace {

TEST(SummaryTexts, JsonTextsEscapeWhatJsonMustAndMendWhatIsNoUtf8)
{
    // The newline must be escaped, while Cyrillic letters stay as plain UTF-8.
    EXPECT_EQ(jsonText("Смена не закрыта\nПрограммирование запрещено"),
              "\"Смена не закрыта\\nПрограммирование запрещено\"");
    EXPECT_EQ(jsonText(std::string("a\"b\\c\x01\t", 7)), "\"a\\\"b\\\\c\\u0001\\t\"");
    // A file name's bytes as the system gave them: the invalid ones become U+FFFD.
    EXPECT_EQ(jsonText("miss\xff.dRk"), "\"miss\xEF\xBF\xBD.dRk\"");
    // 0xE9 opens a three-byte sequence that the text's end cuts off; it still becomes a single
    // U+FFFD.
    EXPECT_EQ(jsonText("/dev/tty\xe9"), "\"/dev/tty\xEF\xBF\xBD\"");
    EXPECT_EQ(summaryLine({"show", "bad-usage", "Файл «miss\xff.dRk» не найден"}),
              "{\"command\":\"show\",\"result\":\"bad-usage\",\"message\":\"Файл «miss\xEF\xBF\xBD.dRk» не найден\","
              "\"differences\":[]}");
}

TEST(SummaryTexts, SummaryAndDifferencesInOneLine)
{
    const std::vector<LineDifference> differences{{8, "09. Тариф 4:   41р00к", "09. Тариф 4:   41р22к"}};
    Json fields = {{"block", {{"pulsesPerKm", 1000}}},
                   {"differences", differencesJson(differences, {"meter", "file"})}};
    EXPECT_EQ(summaryLine({"write", "different", "Отличается", fields}),
              "{\"command\":\"write\",\"result\":\"different\",\"message\":\"Отличается\",\"differences\":"
              "[{\"line\":9,\"meter\":\"09. Тариф 4:   41р00к\",\"file\":\"09. Тариф 4:   41р22к\"}],"
              "\"block\":{\"pulsesPerKm\":1000}}");
    EXPECT_EQ(summaryLine({"ports", "ok", "", {{"ports", Json::array()}}}),
              "{\"command\":\"ports\",\"result\":\"ok\",\"message\":\"\",\"differences\":[],\"ports\":[]}");
}

TEST(SummaryTexts, BlockJsonCarriesTextsAndNumbers)
{
    DeviceData block{};
    // Header lines are padded with spaces, which the JSON drops at the end: the four untouched
    // lines must come out as "".
    std::memset(block.headerLines, ' ', sizeof block.headerLines);
    block.headerLines[0][0] = 0x92;  // "Т" in code page 866
    block.headerLines[0][1] = '"';
    // The last tariff, as the closing "}]" in the expected text requires; -5 shows that the sign
    // survives.
    block.tariffs[8] = {-5, 1, 2, 3};
    block.switchOnTimes[1] = 2230;
    block.pulsesPerKm = 1000;
    const std::string json = jsonText(blockJson(block));
    EXPECT_TRUE(json.starts_with("{\"headerLines\":[\"Т\\\"\",\"\",\"\",\"\",\"\"]")) << json;
    EXPECT_NE(json.find("{\"MOV\":-5,\"STOP\":1,\"SET\":2,\"ABON\":3}]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"switchOnTimes\":[0,2230],\"pulsesPerKm\":1000}"), std::string::npos) << json;
}

TEST(SummaryTexts, DifferencesNameTheLineAndBothSidesAligned)
{
    const std::vector<LineDifference> differences{
        {16, "17.    Импульсов на км: 4464", "17.    Импульсов на км: 70000"}};
    // The labels are padded by letters, not bytes: "таксометр:" takes 10 columns and one space,
    // "файл:" takes 5 and six spaces, so both lines start in the same column.
    EXPECT_EQ(differencesText(differences, "таксометр", "файл"), "Строка 17 различается:\n"
                                                                 "  таксометр: 17.    Импульсов на км: 4464\n"
                                                                 "  файл:      17.    Импульсов на км: 70000\n");
}

// Two lines that print alike are told apart by their bytes, in the text and in the JSON.
TEST(SummaryTexts, LinesThatPrintAlikeShowTheirBytes)
{
    const std::vector<LineDifference> differences{
        {0, "01.     Клише 1:A B", "01.     Клише 1:A B", "41 09 42", "41 20 42"}};
    EXPECT_EQ(differencesText(differences, "таксометр", "файл"),
              "Строка 01 различается:\n"
              "  таксометр: 01.     Клише 1:A B  (байты: 41 09 42)\n"
              "  файл:      01.     Клише 1:A B  (байты: 41 20 42)\n");
    // The keys for the bytes are built from the side names given here plus "Bytes"; a difference
    // without bytes, as in the tests above, has no such keys.
    EXPECT_EQ(jsonText(differencesJson(differences, {"meter", "file"})),
              "[{\"line\":1,\"meter\":\"01.     Клише 1:A B\",\"file\":\"01.     Клише 1:A B\","
              "\"meterBytes\":\"41 09 42\",\"fileBytes\":\"41 20 42\"}]");
}

TEST(SummaryTexts, ProgressLineShowsTheBarThePercentAndTheAttemptsLeft)
{
    // Of 20 cells, 6% fills one (1.2 rounded down). The number is padded to three places, so the
    // text after it does not shift as the percentage grows.
    EXPECT_EQ(progressLine("Идет обмен... (10)", 6), "[#...................]   6%  Идет обмен... (10)");
    EXPECT_EQ(progressLine("Идет обмен... (3)", 100), "[####################] 100%  Идет обмен... (3)");
}

TEST(SummaryTexts, ProgressLineLeavesTheLastColumnFreeOnANarrowTerminal)
{
    // The bar gives way first, then the text, then the bar altogether. At 40 columns, 39 are
    // usable; the percentage, gaps and 18-character text take 25, leaving 14 for two brackets and
    // 12 cells. At 20 the bar stays at four cells and the text is cut to six characters.
    const struct {
        int columns;
        const char* line;
    } cases[] = {
        {80, "[##########..........]  50%  Идет обмен... (10)"},
        {40, "[######......]  50%  Идет обмен... (10)"},
        {32, "[##..]  50%  Идет обмен... (10)"},
        {20, "[##..]  50%  Идет о"},
        {8, " 50%  И"},
        {2, " "},
    };
    for (const auto& c : cases) {
        const std::string line = progressLine("Идет обмен... (10)", 50, c.columns);
        EXPECT_EQ(line, c.line) << c.columns;
        EXPECT_LT(displayWidth(line), static_cast<std::size_t>(c.columns)) << c.columns;
    }
}

TEST(SummaryTexts, OneBarForTwoExchangesOnlyMovesForward)
{
    std::string shown;
    ProgressBar bar([&shown](std::string_view text) { shown = std::string(text); }, [] { return 0; });
    // Reads the number after the bar's bracket; stoi skips the padding and stops at the percent
    // sign. It needs a line drawn by show().
    const auto percent = [&shown] { return std::stoi(shown.substr(shown.find(']') + 1)); };
    // Each exchange's 0 to 100 is scaled into the span and rounded down: 87 of 0..90 is 78.3,
    // shown as 78.
    bar.setSpan(0, 90);
    bar.show("Идет обмен... (10)", 87);
    EXPECT_EQ(percent(), 78);
    // Scaled, this would be 5, so the bar holds the 78 already reached.
    bar.show("Идет обмен... (9)", 6);  // a retry moves the window's bar back
    EXPECT_EQ(percent(), 78);
    bar.show("Идет обмен... (10)", 100);
    EXPECT_EQ(percent(), 90);
    bar.clear();
    // The second exchange starts where the first ended: 66 in the span 90..100 is 96.6, shown as
    // 96.
    bar.setSpan(90, 100);
    bar.show("Идет обмен... (10)", 66);
    EXPECT_EQ(percent(), 96);
    bar.show("Идет обмен... (10)", 100);
    EXPECT_EQ(percent(), 100);
}

}  // namespace
}  // namespace taxi::cli
