// The journal's file: made new, refused when it is not ours, records opened and closed and read
// back whole, listed by their filters, and checked, so that one byte changed anywhere in a record
// names that record.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "sample_records.h"
#include "tests/support/working_folder.h"

namespace {

using namespace taxi;
using taxi::test::sampleEnd;
using taxi::test::sampleRead;
using taxi::test::sampleStart;
using taxi::test::sampleWrite;

// SQL run on the file from outside, as another tool would: what a test plants or tampers with.
std::string runSql(const std::filesystem::path& path, const std::string& sql)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(test::utf8(path).c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* error = nullptr;
    std::string result;
    // The callback appends the first column of each row with nothing between rows, so a query here
    // should return one value; a statement that returns no rows gives "".
    sqlite3_exec(
        database, sql.c_str(),
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "NULL";
            return 0;
        },
        &result, &error);
    // Copied before sqlite3_free(), which releases the message SQLite allocated; after a success
    // the pointer is null and freeing it does nothing.
    const std::string failure = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(database);
    EXPECT_EQ(failure, "") << sql;
    return result;
}

// Fixture for one journal file. GoogleTest builds a new object for each test, so each starts in
// its own temporary folder with no journal there, and the helpers that read reopen the file by
// path() instead of sharing a connection.
class JournalFile : public ::testing::Test {
protected:
    std::filesystem::path path() const { return folder.path() / "журнал.sqlite"; }

    // Makes the journal if it is missing. It is moved out to the caller, and a caller that drops
    // the result destroys it at once, leaving just the file.
    Journal openForWriting()
    {
        JournalResult<Journal> journal = Journal::open(path(), JournalAccess::WRITE);
        EXPECT_TRUE(journal) << journal.failure;
        return std::move(*journal.value);
    }

    // Opens a record and, given an end, closes it; with nullopt the record stays unfinished.
    // Returns its number, or 0 if it could not be opened.
    std::int64_t write(Journal& journal, const RecordStart& start, const std::optional<RecordEnd>& end)
    {
        const JournalResult<std::int64_t> number = journal.beginRecord(start);
        EXPECT_TRUE(number) << number.failure;
        if (end) {
            EXPECT_TRUE(journal.finishRecord(*number.value, *end));
        }
        return number.value.value_or(0);
    }

    // Five records: a read, a write, a clock on port 2, a password left unfinished, a read.
    void writeFive()
    {
        // Numbers run 1 to 5 in this order, and the filter, chain and tampering tests rely on
        // them. Counted from the first start, the records begin at 0, 60 s, 86 400 s (one day), 86
        // 500 s and two days. The journal goes out of scope at the end, before a test reads the
        // file.
        Journal journal = openForWriting();
        const test::SampleWrite read = sampleRead("TAXI LADA");
        write(journal, read.start, read.end);
        const test::SampleWrite written = sampleWrite("TAXI LADA", test::SAMPLE_START_MS + 60'000);
        write(journal, written.start, written.end);
        RecordStart clock = sampleStart(RecordCommand::CLOCK, test::SAMPLE_START_MS + 86'400'000, 2);
        clock.clockSent = "2025-01-04 17:05:00";
        write(journal, clock, sampleEnd(test::SAMPLE_START_MS + 86'401'000));
        RecordStart password = sampleStart(RecordCommand::PASSWORD, test::SAMPLE_START_MS + 86'500'000, 2);
        password.passwordKind = PasswordKind::ADMIN;
        write(journal, password, std::nullopt);
        const test::SampleWrite other = sampleRead("Парк Ёлка", test::SAMPLE_START_MS + 2 * 86'400'000);
        write(journal, other.start, other.end);
    }

    std::vector<std::int64_t> numbersOf(const RecordFilter& filter)
    {
        // Opened anew for reading, so the numbers come from what is stored; the limit of 50 below
        // is well above the five records and cuts nothing.
        JournalResult<Journal> journal = Journal::open(path(), JournalAccess::READ);
        EXPECT_TRUE(journal) << journal.failure;
        JournalResult<std::vector<JournalRecord>> records = journal.value->list(filter, 50);
        EXPECT_TRUE(records) << records.failure;
        std::vector<std::int64_t> numbers;
        for (const JournalRecord& record : records.value.value_or(std::vector<JournalRecord>{}))
            numbers.push_back(record.number);
        return numbers;
    }

    ChainCheck checked()
    {
        JournalResult<Journal> journal = Journal::open(path(), JournalAccess::READ);
        EXPECT_TRUE(journal) << journal.failure;
        JournalResult<ChainCheck> check = journal.value->check();
        EXPECT_TRUE(check) << check.failure;
        return check.value.value_or(ChainCheck{});
    }

    test::TemporaryFolder folder;
};

TEST_F(JournalFile, ANewJournalIsMarkedVersionedAndWriteAhead)
{
    EXPECT_FALSE(Journal::open(path(), JournalAccess::READ)) << "reading makes no journal";
    EXPECT_FALSE(std::filesystem::exists(path()));
    openForWriting();
    EXPECT_EQ(runSql(path(), "PRAGMA application_id"), std::to_string(JOURNAL_APPLICATION_ID));
    EXPECT_EQ(runSql(path(), "PRAGMA user_version"), std::to_string(JOURNAL_SCHEMA_VERSION));
    // WAL mode is kept in the database file, so a fresh connection that never asked for it sees it
    // too.
    EXPECT_EQ(runSql(path(), "PRAGMA journal_mode"), "wal");
}

TEST_F(JournalFile, AFileNotOursIsRefusedWithItsReasonAndLeftAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a text file", [](const auto& p) { test::writeBytes(test::utf8(p), "[COMMON]\r\nPULS=900\r\n"); },
         "не файл базы данных SQLite"},
        {"another program's database", [](const auto& p) { runSql(p, "CREATE TABLE notes (text TEXT)"); },
         "другой программы"},
        {"a newer journal",
         [](const auto& p) {
             ASSERT_TRUE(Journal::open(p, JournalAccess::WRITE));
             runSql(p, "PRAGMA user_version = 99");
         },
         "более новой версией"},
        {"a journal whose header is damaged",
         [](const auto& p) {
             ASSERT_TRUE(Journal::open(p, JournalAccess::WRITE));
             // Leaving WAL mode folds the log into the main file, so the damage below hits a
             // single file with everything in it.
             runSql(p, "PRAGMA journal_mode = DELETE");
             std::string bytes = test::readBytes(test::utf8(p));
             // An SQLite file begins with a 16-byte signature; the replacement is 16 bytes as
             // well, so nothing after it moves and the size stays the same.
             bytes.replace(0, 16, "not a database!!");
             test::writeBytes(test::utf8(p), bytes);
         },
         "не файл базы данных SQLite"},
    };
    for (const Case& c : cases) {
        // A folder per case keeps SQLite's companion files, named after the database, from mixing
        // between cases.
        std::filesystem::remove_all(folder.path() / c.name);
        std::filesystem::create_directory(folder.path() / c.name);
        const std::filesystem::path file = folder.path() / c.name / "journal.sqlite";
        c.make(file);
        // Taken after the planting and before the opens, then compared once both have failed:
        // refusing must not write, whichever access was asked for.
        const std::string before = test::readBytes(test::utf8(file));
        for (const JournalAccess access : {JournalAccess::WRITE, JournalAccess::READ}) {
            const JournalResult<Journal> journal = Journal::open(file, access);
            EXPECT_FALSE(journal) << c.name;
            EXPECT_NE(journal.failure.find(c.reason), std::string::npos) << c.name << ": " << journal.failure;
        }
        EXPECT_EQ(test::readBytes(test::utf8(file)), before) << c.name << " was written";
    }
}

TEST_F(JournalFile, AnEmptyFileBecomesAJournal)
{
    // SQLite takes a file of zero length as an empty database, so this one is filled in, where the
    // text file above is refused.
    folder.write("журнал.sqlite", "");
    openForWriting();
    EXPECT_EQ(runSql(path(), "PRAGMA user_version"), std::to_string(JOURNAL_SCHEMA_VERSION));
}

TEST_F(JournalFile, RecordsReadBackAsTheyWereWritten)
{
    Journal journal = openForWriting();
    const test::SampleWrite written = sampleWrite();
    const std::int64_t first = write(journal, written.start, written.end);
    const std::int64_t second = write(journal, sampleStart(RecordCommand::LINK_TEST), std::nullopt);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    const JournalResult<std::optional<JournalRecord>> one = journal.record(first);
    ASSERT_TRUE(one && *one.value) << one.failure;
    const JournalRecord& record = **one.value;
    EXPECT_EQ(record.start, written.start);
    EXPECT_EQ(record.end, written.end);
    ASSERT_EQ(record.changes.size(), 2u);
    EXPECT_EQ(record.changes[0].line, 6);
    EXPECT_EQ(record.changes[1].line, 17);
    EXPECT_EQ(record.changes[1].before, "Импульсов на км: 6000");
    EXPECT_EQ(record.changes[1].after, "Импульсов на км: 6100");

    const JournalResult<std::optional<JournalRecord>> unfinished = journal.record(second);
    ASSERT_TRUE(unfinished && *unfinished.value);
    EXPECT_FALSE((*unfinished.value)->end) << "never closed: unfinished";
    // A number without a record is not a failure: the result holds, and the optional inside is
    // empty. finishRecord(99) below does fail, since it has nothing to close.
    EXPECT_TRUE(journal.record(3) && !*journal.record(3).value) << "no such record";

    // A second closing is refused, which keeps a finished record as it was first written.
    EXPECT_NE(journal.finishRecord(first, written.end).failure.find("уже завершена"), std::string::npos);
    EXPECT_NE(journal.finishRecord(99, written.end).failure.find("нет записи 99"), std::string::npos);
}

TEST_F(JournalFile, ListedNewestFirstByEachFilter)
{
    writeFive();
    const std::int64_t day = 86'400'000;
    const std::int64_t start = test::SAMPLE_START_MS;
    struct Case {
        const char* name;
        std::function<void(RecordFilter&)> set;
        std::vector<std::int64_t> numbers;
    };
    // Both time bounds are inclusive: record 3 starts exactly at start + day and record 2 exactly
    // at start + 60 000, and both are listed. The meter filter looks for a part of the name and
    // ignores case, in Cyrillic too, but does not match across scripts. Filters set together must
    // all hold, which leaves record 2.
    const Case cases[] = {
        {"all", [](RecordFilter&) {}, {5, 4, 3, 2, 1}},
        {"since", [&](RecordFilter& f) { f.sinceMs = start + day; }, {5, 4, 3}},
        {"until", [&](RecordFilter& f) { f.untilMs = start + 60'000; }, {2, 1}},
        {"a day",
         [&](RecordFilter& f) {
             f.sinceMs = start + day;
             f.untilMs = start + day + 200'000;
         },
         {4, 3}},
        {"port", [](RecordFilter& f) { f.portNumber = 2; }, {4, 3}},
        {"command", [](RecordFilter& f) { f.command = RecordCommand::READ; }, {5, 1}},
        {"meter in another script", [](RecordFilter& f) { f.meter = "лада"; }, {}},
        {"meter in another case", [](RecordFilter& f) { f.meter = "lada"; }, {2, 1}},
        {"meter in Cyrillic", [](RecordFilter& f) { f.meter = "ЁЛКА"; }, {5}},
        {"all at once",
         [](RecordFilter& f) {
             f.sinceMs = 0;
             f.portNumber = 1;
             f.command = RecordCommand::WRITE;
             f.meter = "TAXI";
         },
         {2}},
    };
    for (const Case& c : cases) {
        RecordFilter filter;
        c.set(filter);
        EXPECT_EQ(numbersOf(filter), c.numbers) << c.name;
    }
}

TEST_F(JournalFile, AWholeJournalChecksWhole)
{
    writeFive();
    const ChainCheck check = checked();
    EXPECT_TRUE(check.whole) << check.problem;
    EXPECT_EQ(check.records, 5);
    EXPECT_EQ(check.unfinished, 1);
    // One link for each opening and one for each closing: 5 + 4, since record 4 was never closed.
    EXPECT_EQ(check.links, 9);
    EXPECT_EQ(check.lastHash.size(), 64u);
}

TEST_F(JournalFile, ATamperedRecordIsNamedByTheCheck)
{
    struct Case {
        const char* name;
        const char* sql;
        std::int64_t record;
        const char* problem;
    };
    // A closed record has two links, so the problem tells which half was touched. Start fields and
    // the block before are covered at opening, the block read and the changed lines at closing. A
    // deleted record has no row left to name, so deleting 3 is reported at 4, where the links
    // before it are missing.
    const Case cases[] = {
        {"one byte of a block read", "UPDATE records SET block_read = 'K' || substr(block_read, 2) WHERE number = 2", 2,
         "при ее завершении"},
        {"one byte of a block's bytes",
         "UPDATE records SET block_before_bytes = x'00' || substr(block_before_bytes, 2) WHERE number = 2", 2,
         "при ее открытии"},
        {"the time", "UPDATE records SET started_at_ms = started_at_ms + 1 WHERE number = 3", 3, "при ее открытии"},
        {"the user", "UPDATE records SET os_user = 'кто-то' WHERE number = 1", 1, "при ее открытии"},
        {"an old value of a changed line", "UPDATE changes SET old_value = 'Импульсов на км: 9000' WHERE record = 2", 2,
         "при ее завершении"},
        {"a changed line taken away", "DELETE FROM changes WHERE record = 2 AND line = 17", 2, "при ее завершении"},
        {"a closing added to an unfinished record", "UPDATE records SET ending = 'done' WHERE number = 4", 4,
         "незавершенной"},
        {"a record deleted", "DELETE FROM records WHERE number = 3", 4, "нет звеньев цепочки"},
        {"a hash rewritten",
         "UPDATE records SET open_hash = replace(open_hash, substr(open_hash, 1, 1), 'x') "
         "WHERE number = 1",
         1, "при ее открытии"},
        {"a word no program writes", "UPDATE records SET command = 'format' WHERE number = 5", 5, "при ее открытии"},
    };
    for (const Case& c : cases) {
        // SQLite's -wal and -shm files go with the database: a log left from the last case must
        // not meet the new file, and writeFive() must start from number 1 again.
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(test::fsPath(test::utf8(path()) + end));
        writeFive();
        runSql(path(), c.sql);
        const ChainCheck check = checked();
        EXPECT_FALSE(check.whole) << c.name;
        EXPECT_EQ(check.firstBadRecord, c.record) << c.name << ": " << check.problem;
        EXPECT_NE(check.problem.find(c.problem), std::string::npos) << c.name << ": " << check.problem;
    }
}

TEST_F(JournalFile, ARecordLeftOpenStaysUnfinishedAndTheJournalWhole)
{
    {
        Journal journal = openForWriting();
        const test::SampleWrite written = sampleWrite();
        write(journal, written.start, written.end);
        write(journal, sampleStart(RecordCommand::WRITE), std::nullopt);
    }  // the program ends without closing its record
    Journal journal = openForWriting();
    const test::SampleWrite written = sampleWrite();
    // Record 2 is still open, yet a new one can be made after it, and its number is not used
    // again.
    EXPECT_EQ(write(journal, written.start, written.end), 3);
    EXPECT_EQ(runSql(path(), "PRAGMA integrity_check"), "ok");
    const ChainCheck check = checked();
    EXPECT_TRUE(check.whole) << check.problem;
    EXPECT_EQ(check.unfinished, 1);
    EXPECT_FALSE((*journal.record(2).value)->end);
}

}  // namespace
