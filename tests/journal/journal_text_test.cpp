// The journal's records in words, JSON, CSV and HTML: what each form must carry, and what a
// meter's header line or a file name must never do in it (break a line, run a formula, a script).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "journal/journal_export.h"
#include "journal/journal_text.h"
#include "sample_records.h"

namespace {

using namespace taxi;

// Renders sample records in each of the journal's forms and checks the text that comes out. The
// tests start from writeRecord or the shared sample helpers, then change a copy to reach the other
// states: no ending, no block before, or text that would break the format. What the checks look
// for ranges from an exact line to fragments that must or must not appear. The fixed offset of 180
// minutes keeps local times independent of the machine's zone, so 14:05:12 UTC reads as 17:05:12.
const UtcOffsetAt MOSCOW = [](std::int64_t) { return 180; };

// A write of the sample with its changes worked out, as the journal gives it back.
JournalRecord writeRecord(const std::string& meter = "TAXI LADA")
{
    const test::SampleWrite write = test::sampleWrite(meter);
    JournalRecord record{12, write.start, write.end, lineChanges(write.start, write.end)};
    return record;
}

TEST(JournalText, OneLineARecord)
{
    EXPECT_EQ(recordLine(writeRecord(), MOSCOW),
              "    12  2025-01-03 17:05:12  COM1    запись                  TAXI LADA                 "
              "выполнено           строки 06, 17");
    // The columns stay in line whatever the port's device is called.
    JournalRecord otherDevice = writeRecord();
    // A name much longer than a column: the line must come out identical, since it shows the port
    // by its number, as COM1.
    otherDevice.start.device = "/dev/serial/by-id/usb-0403_6001-if00-port0";
    EXPECT_EQ(recordLine(otherDevice, MOSCOW), recordLine(writeRecord(), MOSCOW));
    JournalRecord unfinished = writeRecord();
    unfinished.end.reset();
    // Changes are worked out from the ending, so a record without one must not keep them.
    unfinished.changes.clear();
    EXPECT_NE(recordLine(unfinished, MOSCOW).find("не завершено"), std::string::npos);
    JournalRecord unknownBefore = writeRecord();
    // The changes computed earlier stay in the record, so the wording has to follow from the
    // missing block, not from an empty list.
    unknownBefore.start.blockBefore.reset();
    EXPECT_NE(recordLine(unknownBefore, MOSCOW).find("прежние значения неизвестны"), std::string::npos);
    RecordStart password = test::sampleStart(RecordCommand::PASSWORD);
    password.passwordKind = PasswordKind::SHIFT;
    EXPECT_NE(recordLine({3, password, test::sampleEnd(), {}}, MOSCOW).find("пароль сменного отчета"),
              std::string::npos);
}

TEST(JournalText, ARecordWholeWithItsChangesAndBlocks)
{
    const std::string text = recordDetails(writeRecord(), MOSCOW);
    // Fragments with their indents and line breaks, so the layout is checked as well as the words;
    // on failure the whole text is printed.
    for (const char* part : {"Запись 12\n", "2025-01-03 17:05:12 (UTC+03:00), 2025-01-03T14:05:12.345Z",
                             "оператор на компьютере мастерская-1", "/home/оператор/парк.dRk",
                             "    17. было:  Импульсов на км: 6000\n        стало: Импульсов на км: 6100\n", "  Блок до записи:\n",
                             "    17. Импульсов на км: 6000\n", "  Отправленный блок:\n", "  Считанный блок:\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST(JournalText, JsonHoldsEveryFieldOnOneLine)
{
    const std::string line = recordJson(writeRecord());
    // A reader can then take one record per line; line breaks inside values have to be escaped.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // parse throws on malformed JSON, which fails the test before any member is read.
    const nlohmann::json json = nlohmann::json::parse(line);
    EXPECT_EQ(json["number"], 12);
    EXPECT_EQ(json["finished"], true);
    EXPECT_EQ(json["startedAt"], "2025-01-03T14:05:12.345Z");
    EXPECT_EQ(json["port"]["number"], 1);
    EXPECT_EQ(json["command"], "write");
    EXPECT_EQ(json["meter"], "TAXI LADA");
    EXPECT_EQ(json["blockBefore"].size(), 17u);
    EXPECT_EQ(json["changes"][1]["after"], "Импульсов на км: 6100");
    EXPECT_EQ(json["ending"], "done");
    // Only presence is checked: passwordKind means nothing for a write, yet the member must be
    // there, so readers find the same set of names.
    for (const char* member :
         {"endedAt", "program", "programVersion", "user", "host", "passwordKind", "settingsFile", "settingsSha256",
          "clockSent", "blockSent", "blockRead", "message", "linesWritten", "linesUnconfirmed", "exitCode"})
        EXPECT_TRUE(json.contains(member)) << member;

    JournalRecord unfinished = writeRecord();
    unfinished.end.reset();
    unfinished.start.settingsPath = std::string("/tmp/\xff.dRk");  // a name that is no UTF-8
    const nlohmann::json open = nlohmann::json::parse(recordJson(unfinished));
    EXPECT_EQ(open["finished"], false);
    EXPECT_TRUE(open["ending"].is_null());
    // The byte FF cannot occur in UTF-8 and comes out as U+FFFD, the bytes EF BF BD. By default
    // the JSON library throws when it writes such a string, so one odd file name could otherwise
    // stop an export.
    EXPECT_EQ(open["settingsFile"], "/tmp/\xEF\xBF\xBD.dRk");
}

TEST(JournalText, CsvForASpreadsheet)
{
    // Starts with "=", which a spreadsheet would run as a formula, and holds quotes, which CSV
    // must double.
    JournalRecord record = writeRecord("=HYPERLINK(\"x\")");
    record.start.host = "цех; 2";
    const std::string header = csvHeader();
    const std::string row = csvRow(record, MOSCOW);
    // Spreadsheets use the mark to recognise UTF-8; without it Cyrillic text may be read in a
    // local code page.
    EXPECT_EQ(header.substr(0, 3), "\xEF\xBB\xBF") << "the byte order mark";
    EXPECT_EQ(header.substr(header.size() - 2), "\r\n");
    EXPECT_EQ(row.substr(row.size() - 2), "\r\n");
    EXPECT_EQ(row.rfind("12;2025-01-03T14:05:12.345Z;2025-01-03 17:05:12;", 0), 0u) << row;
    EXPECT_NE(row.find(";\"цех; 2\";"), std::string::npos) << "a separator inside a field is quoted";
    // The apostrophe goes before the "=" and inside the quotes, so the cell holds text.
    EXPECT_NE(row.find(";\"'=HYPERLINK(\"\"x\"\")\";"), std::string::npos) << "no formula, quotes doubled: " << row;
    // Here "Клише 1:" comes before the "=", so the field needs no apostrophe, only quotes around
    // its line breaks.
    EXPECT_NE(row.find("\"Клише 1:=HYPERLINK"), std::string::npos) << "a block's 17 lines in one quoted field";
}

TEST(JournalText, HtmlReportForTheInspector)
{
    JournalRecord write = writeRecord("<script>alert(1)</script>");
    RecordStart clock = test::sampleStart(RecordCommand::CLOCK);
    clock.clockSent = "2025-01-03 17:06:00";
    const test::SampleWrite read = test::sampleRead();
    RecordStart password = test::sampleStart(RecordCommand::PASSWORD);
    password.passwordKind = PasswordKind::ADMIN;
    // One record of each kind the report words differently: a write, a clock setting, a read, and
    // a password command left without an ending.
    const std::vector<JournalRecord> records = {
        write, {13, clock, test::sampleEnd(), {}}, {14, read.start, read.end, {}}, {15, password, std::nullopt, {}}};
    ReportHeading heading;
    heading.program = "taxiprog-cli 2.0";
    heading.madeAtMs = test::SAMPLE_START_MS;
    heading.journalPath = "/home/оператор/.local/share/taxiprog/journal.sqlite";
    heading.check.records = 15;
    heading.check.links = 29;
    heading.check.lastHash = std::string(64, 'b');
    const std::string html = htmlReport(heading, records, MOSCOW);

    // Rules out any script element, the report's own included, so the page must work without
    // scripts.
    EXPECT_EQ(html.find("<script"), std::string::npos) << "a meter's text is escaped";
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
    // The report has to open whole from a single file, with no network and no files beside it.
    for (const char* outside : {"http:", "https:", "src=", "url(", "@import", "<link", "<img"})
        EXPECT_EQ(html.find(outside), std::string::npos) << "nothing from outside: " << outside;
    EXPECT_NE(html.find("size: A4"), std::string::npos);
    // find returns npos, the largest value, for absent text, so the check's sentence fails this
    // comparison both when it is missing and when it comes too late.
    EXPECT_LT(html.find("Журнал цел: записей 15"), html.find("Изменения настроек")) << "the check at the top";
    EXPECT_LT(html.find("taxiprog-cli 2.0"), html.find("Изменения настроек")) << "the version at the top";
    // Only the part after the colon is marked old or new. A clock setting has no earlier value, so
    // a dash stands in its place.
    for (const char* part :
         {"Импульсов на км:</span> <span class=\"old\"> 6000</span> → <span class=\"new\"> 6100",
          "Дата и время:</span> <span class=\"old\">—</span> → <span class=\"new\">2025-01-03 17:06:00",
          "Не установлен пароль администратора", "не завершено", "оператор<br>мастерская-1", "<td>чтение</td><td>1</td>"})
        EXPECT_NE(html.find(part), std::string::npos) << part;

    // The same heading with a failed check: the sentence must now name the damage instead of the
    // count of records.
    heading.check.whole = false;
    heading.check.firstBadRecord = 7;
    heading.check.problem = "запись 7: поля, записанные при ее завершении, изменены";
    const std::string broken = htmlReport(heading, records, MOSCOW);
    EXPECT_NE(broken.find("class=\"broken\">Журнал поврежден: запись 7"), std::string::npos);

    // A write whose meter's values before are unknown shows what the meter took, or that it took nothing.
    JournalRecord unknownBefore = writeRecord();
    unknownBefore.start.blockBefore.reset();
    JournalRecord refused = unknownBefore;
    refused.end->ending = RecordEnding::REFUSED;
    // No lines taken, so the report has to say so in words; the record above keeps all 17 and
    // lists them with "?" for the old values.
    refused.end->linesWritten.clear();
    const std::string taken = htmlReport(heading, {unknownBefore}, MOSCOW);
    EXPECT_NE(taken.find("записано:"), std::string::npos);
    EXPECT_NE(taken.find("Импульсов на км:</span> <span class=\"old\">?</span> → <span class=\"new\"> 6100"),
              std::string::npos)
        << taken;
    const std::string nothing = htmlReport(heading, {refused}, MOSCOW);
    EXPECT_NE(nothing.find("Прежние значения неизвестны; таксометр ничего не принял"), std::string::npos);
    EXPECT_EQ(nothing.find("записано:"), std::string::npos) << "no list with nothing in it";
}

TEST(JournalText, ControlCharactersNeverReachTheOutput)
{
    // A line break becomes "; " so the parts stay readable; other control characters become
    // U+FFFD.
    EXPECT_EQ(oneLine("a\nb"), "a; b");
    // Without its escape byte, "[2J" is plain text and no longer clears a terminal's screen.
    EXPECT_EQ(oneLine("a\x1b[2Jb\x7f"), "a\xEF\xBF\xBD[2Jb\xEF\xBF\xBD");
    // U+009B is C2 9B in UTF-8 and can open a terminal sequence by itself. The literal is split
    // because a hex escape would take the following "1" as one more digit.
    EXPECT_EQ(oneLine("a\xC2\x9B"
                      "1m"),
              "a\xEF\xBF\xBD"
              "1m")
        << "a C1 control";
    // Filtering has to go by character: "Ё" is D0 81, and its second byte taken alone would look
    // like a C1 control.
    EXPECT_EQ(oneLine("Таксометр «Ё»"), "Таксометр «Ё»");
}

}  // namespace
