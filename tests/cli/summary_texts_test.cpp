// What --json prints, the differing lines as text, and the progress line.
#include <gtest/gtest.h>

#include <cstring>

#include "cli/differences_text.h"
#include "cli/json_text.h"
#include "cli/progress_line.h"

namespace taxi::cli {
namespace {

TEST(SummaryTexts, JsonStringsEscapeWhatJsonMust)
{
    EXPECT_EQ(jsonString("Смена не закрыта\nПрограммирование запрещено"),
              "\"Смена не закрыта\\nПрограммирование запрещено\"");
    EXPECT_EQ(jsonString(std::string("a\"b\\c\x01\x7f\t", 8)), "\"a\\\"b\\\\c\\u0001\\u007f\\t\"");
}

TEST(SummaryTexts, SummaryAndDifferencesInOneLine)
{
    const std::vector<LineDifference> differences{{8, "09. Тариф 4:   41р00к", "09. Тариф 4:   41р22к"}};
    const std::string json =
        summaryJson({"write", "different", "Отличается", differencesJson(differences, {"meter", "file"}), ""});
    EXPECT_EQ(json, "{\"command\":\"write\",\"result\":\"different\",\"message\":\"Отличается\",\"differences\":"
                    "[{\"line\":9,\"meter\":\"09. Тариф 4:   41р00к\",\"file\":\"09. Тариф 4:   41р22к\"}]}");
    EXPECT_EQ(summaryJson({"ports", "ok", "", "", ",\"ports\":[]"}),
              "{\"command\":\"ports\",\"result\":\"ok\",\"message\":\"\",\"differences\":[],\"ports\":[]}");
}

TEST(SummaryTexts, BlockJsonCarriesTextsAndNumbers)
{
    DeviceData block{};
    std::memset(block.headerLines, ' ', sizeof block.headerLines);
    block.headerLines[0][0] = 0x92;  // "Т" in code page 866
    block.headerLines[0][1] = '"';
    block.tariffs[8] = {-5, 1, 2, 3};
    block.switchOnTimes[1] = 2230;
    block.pulsesPerKm = 1000;
    const std::string json = blockJson(block);
    EXPECT_TRUE(json.starts_with("{\"headerLines\":[\"Т\\\"\",\"\",\"\",\"\",\"\"]")) << json;
    EXPECT_NE(json.find("{\"MOV\":-5,\"STOP\":1,\"SET\":2,\"ABON\":3}]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"switchOnTimes\":[0,2230],\"pulsesPerKm\":1000}"), std::string::npos) << json;
}

TEST(SummaryTexts, DifferencesNameTheLineAndBothSidesAligned)
{
    const std::vector<LineDifference> differences{
        {16, "17.    Импульсов на км: 4464", "17.    Импульсов на км: 70000"}};
    EXPECT_EQ(differencesText(differences, "таксометр", "файл"), "Строка 17 различается:\n"
                                                                 "  таксометр: 17.    Импульсов на км: 4464\n"
                                                                 "  файл:      17.    Импульсов на км: 70000\n");
}

TEST(SummaryTexts, ProgressLineShowsTheBarThePercentAndTheAttemptsLeft)
{
    EXPECT_EQ(progressLine("Идет обмен... (10)", 6), "[#...................]   6%  Идет обмен... (10)");
    EXPECT_EQ(progressLine("Идет обмен... (3)", 100), "[####################] 100%  Идет обмен... (3)");
}

}  // namespace
}  // namespace taxi::cli
