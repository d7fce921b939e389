// taxiprog-cli's journal commands run as an operator runs them, on a journal its own programs
// wrote: the listing and its filters, one record, the exports, the check that names a record
// changed by one byte with another tool, and a record left open by a killed writer.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <sstream>

#include "journal/journal.h"
#include "tests/cli/cli_process.h"
#include "tests/journal/sample_records.h"
#include "tests/support/working_folder.h"

namespace {

using namespace taxi;
using test::CliProcess;
using test::CliResult;

class CliJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        JournalResult<Journal> journal = Journal::open(path(), JournalAccess::WRITE);
        ASSERT_TRUE(journal) << journal.failure;
        const std::int64_t day = 86'400'000;
        const test::SampleWrite read = test::sampleRead("TAXI LADA");
        write(*journal.value, read.start, read.end);
        const test::SampleWrite written = test::sampleWrite("TAXI LADA", test::SAMPLE_START_MS + 60'000);
        write(*journal.value, written.start, written.end);
        RecordStart clock = test::sampleStart(RecordCommand::CLOCK, test::SAMPLE_START_MS + day, 2);
        clock.clockSent = "2025-01-04 17:05:00";
        write(*journal.value, clock, test::sampleEnd(test::SAMPLE_START_MS + day + 1000));
        const test::SampleWrite other = test::sampleRead("Парк Ёлка", test::SAMPLE_START_MS + 2 * day);
        write(*journal.value, other.start, other.end);
    }

    static void write(Journal& journal, const RecordStart& start, const RecordEnd& end)
    {
        const JournalResult<std::int64_t> number = journal.beginRecord(start);
        ASSERT_TRUE(number) << number.failure;
        ASSERT_TRUE(journal.finishRecord(*number.value, end));
    }

    std::filesystem::path path() const { return folder.path() / "journal.sqlite"; }

    // taxiprog-cli in the folder, its journal named by TAXIPROG_JOURNAL, its clock read in UTC.
    CliResult cli(const std::vector<std::string>& args)
    {
        CliProcess process(folder.path(), args, {{"TAXIPROG_JOURNAL", path().string()}, {"TZ", "UTC"}});
        return process.wait();
    }

    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    test::TemporaryFolder folder;
};

TEST_F(CliJournal, ListsNewestFirstByItsFilters)
{
    const CliResult all = cli({"journal"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const std::vector<std::string> shown = lines(all.out);
    ASSERT_EQ(shown.size(), 4u) << all.out;
    EXPECT_EQ(shown[0].substr(0, 29), "     4  2025-01-05 14:05:12  ");
    EXPECT_NE(shown[1].find("COM2"), std::string::npos);
    EXPECT_NE(shown[1].find("дата и время"), std::string::npos);
    EXPECT_NE(shown[3].find("TAXI LADA"), std::string::npos);

    struct Case {
        std::vector<std::string> args;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {{"journal", "--json"}, {4, 3, 2, 1}},
        {{"journal", "--json", "--since", "2025-01-04"}, {4, 3}},
        {{"journal", "--json", "--until", "2025-01-03 14:05"}, {1}},
        {{"journal", "--json", "--port", "2"}, {3}},
        {{"journal", "--json", "--command", "read"}, {4, 1}},
        {{"journal", "--json", "--meter", "ёлка"}, {4}},
        {{"journal", "--json", "--last", "2"}, {4, 3}},
    };
    for (const Case& c : cases) {
        const CliResult result = cli(c.args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::vector<int> numbers;
        for (const std::string& line : lines(result.out)) {
            const nlohmann::json record = nlohmann::json::parse(line);
            EXPECT_TRUE(record.contains("startedAt") && record.contains("blockRead")) << line;
            numbers.push_back(record["number"]);
        }
        EXPECT_EQ(numbers, c.numbers) << c.args.back();
    }
}

TEST_F(CliJournal, ShowsOneRecordWhole)
{
    const CliResult shown = cli({"journal", "show", "2"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out.rfind("Запись 2\n", 0), 0u);
    EXPECT_NE(shown.out.find("        стало: Импульсов на км: 6100\n"), std::string::npos) << shown.out;

    const CliResult missing = cli({"journal", "show", "9"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("В журнале нет записи 9"), std::string::npos) << missing.err;
}

TEST_F(CliJournal, ExportsWholeFilesOrNone)
{
    const CliResult exported =
        cli({"journal", "export", "--csv", "журнал.csv", "--html", "отчет.html", "--since", "2025-01-04"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.err.find("записей 2"), std::string::npos) << exported.err;
    const std::string csv = folder.read("журнал.csv");
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    std::size_t rows = 0;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++rows;
    EXPECT_EQ(rows, 3u) << "the column names and two records";
    const std::string html = folder.read("отчет.html");
    EXPECT_NE(html.find("Журнал цел: записей 4"), std::string::npos);
    EXPECT_NE(html.find("taxiprog-cli "), std::string::npos);

    std::filesystem::create_directory(folder.path() / "папка");
    const CliResult refused = cli({"journal", "export", "--csv", "папка"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("Файл «папка» не записан"), std::string::npos) << refused.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "папка"));
}

TEST_F(CliJournal, CheckNamesTheRecordAnotherToolChangedByOneByte)
{
    const CliResult whole = cli({"journal", "check"});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.out, "Журнал цел: записей 4\n");

    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(path().string().c_str(), &database), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(database,
                           "UPDATE records SET block_read = replace(block_read, '6100', '6101') WHERE number = 2",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(database);

    const CliResult broken = cli({"journal", "check"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.out, "Журнал поврежден: запись 2: поля, записанные при ее завершении, изменены\n");
    const CliResult json = cli({"journal", "check", "--json"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(nlohmann::json::parse(json.out)["firstBadRecord"], 2);
}

TEST_F(CliJournal, AKilledWritersRecordShowsUnfinished)
{
    std::FILE* holder =
        popen(("exec '" + std::string(TAXI_JOURNAL_WRITER) + "' '" + path().string() + "' hold").c_str(), "r");
    ASSERT_NE(holder, nullptr);
    int pid = 0;
    long long number = 0;
    ASSERT_EQ(std::fscanf(holder, "%d %lld", &pid, &number), 2);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    pclose(holder);

    const CliResult shown = cli({"journal", "show", std::to_string(number)});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("  Итог:                   не завершено\n"), std::string::npos) << shown.out;
    EXPECT_NE(lines(cli({"journal"}).out)[0].find("не завершено"), std::string::npos);
    const CliResult check = cli({"journal", "check"});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    EXPECT_EQ(check.out, "Журнал цел: записей 5, из них не завершено 1\n");
}

TEST_F(CliJournal, AJournalNotThereOrNotOursIsNamedWithItsReason)
{
    CliProcess none(folder.path(), {"journal", "--journal", "нет.sqlite"});
    const CliResult missing = none.wait();
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Журнал «нет.sqlite»: журнала нет: файл не найден"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "нет.sqlite"));

    folder.write("чужой.sqlite", "[COMMON]\r\n");
    CliProcess foreign(folder.path(), {"journal", "check", "--journal", "чужой.sqlite"});
    const CliResult refused = foreign.wait();
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("это не файл базы данных SQLite"), std::string::npos) << refused.err;
    EXPECT_EQ(folder.read("чужой.sqlite"), "[COMMON]\r\n");
}

}  // namespace
