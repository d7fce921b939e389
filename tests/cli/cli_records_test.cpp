// taxiprog-cli's exchanges as the workshop journal keeps them, against taxiprog-sim on a pty: a
// record for each exchange with what it asked, its blocks and how it ended; the read before a
// write, and restore N undoing a wrong write; a journal that takes no record stopping every change
// before anything reaches the line while a read goes on warned; the report of the last 90 days in
// a file of the user's own, opened the system's way.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "data/code_pages.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "journal/journal.h"
#include "journal/sha256.h"
#include "meter_runs.h"
#include "sim/meter_model.h"
#include "terminal_run.h"

namespace taxi::test {
namespace {

// Each test lets the command line program write its journal in a temporary folder, then opens that
// journal from the test process and compares its records with blocks, digests and line numbers
// worked out here. The helpers feed one another: a deliberately wrong settings file is derived
// from the simulator's own block, an environment points the child at the journal, and the record
// reader also checks the record chain whenever it is used. Record numbers depend on the order in
// which commands run in a folder, so a test that names record 2 or 3 relies on the exact commands
// before it. Frame counts taken from the simulator show whether a command reached the line at all.
constexpr const char* JOURNAL = "journal.sqlite";  // in the run's folder, which is its current one

// Uses the program's own profile writer and serializer, so the file differs from one the program
// would save only in the values of the block passed in.
std::string settingsFile(const DeviceData& block)
{
    IniProfile profile;
    writeSettingsToProfile(block, profile);
    return serializeIniProfile(profile);
}

// The simulator's own block, and a wrong file: tariff 4's MOV 41.00 made 41.22, the pulses 1000
// made 1234.
const DeviceData SIM_BLOCK = sim::recognisableBlock();
// Tariffs are indexed from zero, so tariffs[3] is tariff 4, and prices are held in hundredths:
// 4122 is 41.22. The two edits land on two separate lines of the settings file, 9 for the tariff
// and 17 for the pulses. The expected change lists below depend on exactly these two differences,
// so a third edit here would alter them all.
const DeviceData WRONG_BLOCK = [] {
    DeviceData block = sim::recognisableBlock();
    block.tariffs[3].MOV = 4122;
    block.pulsesPerKm = 1234;
    return block;
}();

// Has the signature that the table rows need for their prepare step, so it can be named there
// directly. The CLI arguments refer to the same file name, park.dRk.
void withWrongFile(const TemporaryFolder& folder) { folder.write("park.dRk", settingsFile(WRONG_BLOCK)); }

// The journal name is relative and still lands in the run's folder, because CliProcess changes
// into that folder before it starts the program. The map is taken by value, so the shared default
// is not altered. Passing {} leaves TAXIPROG_PASSWORD out altogether, which the password row needs
// as it gives its access password in a file.
std::map<std::string, std::string> withJournal(std::map<std::string, std::string> env = EMPTY_PASSWORD)
{
    env["TAXIPROG_JOURNAL"] = JOURNAL;
    return env;
}

// Opens the journal for reading only and lists it oldest first, so index 0 is record 1 and index 1
// is record 2. A failure to open or list is reported here and gives an empty vector, which then
// fails the caller's size assertion before anything is indexed.
std::vector<JournalRecord> recordsIn(const std::filesystem::path& path)
{
    JournalResult<Journal> journal = Journal::open(path, JournalAccess::READ);
    EXPECT_TRUE(journal) << journal.failure;
    if (!journal) return {};
    JournalResult<std::vector<JournalRecord>> records = journal.value->list({}, 1000, RecordOrder::OLDEST_FIRST);
    EXPECT_TRUE(records) << records.failure;
    // The chain is checked on each reading, so a test that looks at records also proves that the
    // journal is whole. The message takes the problem found when the check ran, or the failure
    // when it could not run.
    JournalResult<ChainCheck> check = journal.value->check();
    EXPECT_TRUE(check && check.value->whole) << (check ? check.value->problem : check.failure);
    return records ? *records.value : std::vector<JournalRecord>{};
}

std::vector<JournalRecord> recordsOf(const TemporaryFolder& folder) { return recordsIn(folder.path() / JOURNAL); }

// Keeps the order of the changes, so comparing with {9, 17} also checks that they are listed by
// rising line number.
std::vector<int> linesOf(const std::vector<LineChange>& changes)
{
    std::vector<int> lines;
    for (const LineChange& change : changes) lines.push_back(change.line);
    return lines;
}

// What every record of a finished run holds: who, where, when, the exit status.
void expectWhoWhereWhen(const JournalRecord& record, const std::string& device, std::optional<int> exitCode)
{
    // The helper is called for several records of one test, so the trace tells which record a
    // failure belongs to.
    SCOPED_TRACE("record " + std::to_string(record.number));
    EXPECT_EQ(record.start.program, "taxiprog-cli");
    EXPECT_FALSE(record.start.programVersion.empty());
    EXPECT_FALSE(record.start.osUser.empty());
    EXPECT_FALSE(record.start.host.empty());
    EXPECT_EQ(record.start.portNumber, 1);
    EXPECT_EQ(record.start.device, device);
    // A record gets its end separately from its start, so the end is optional. The lines below
    // dereference it and must not run without one.
    ASSERT_TRUE(record.end);
    // The bound checks the unit as well as the presence of a time: a present-day clock value in
    // seconds is about a thousand times smaller and would fail.
    EXPECT_GT(record.start.startedAtMs, 1'600'000'000'000);
    // Equality is allowed because an exchange may start and end within the same millisecond.
    EXPECT_GE(record.end->endedAtMs, record.start.startedAtMs);
    // The expected status is optional too: std::nullopt demands that the record holds no status,
    // which is different from holding 0.
    EXPECT_EQ(record.end->exitCode, exitCode);
}

TEST(CliRecords, EachExchangeLeavesOneRecordOfWhatItAskedAndHowItEnded)
{
    // Each row checks the number of records with an ASSERT before it indexes into them. The number
    // itself matters: a write with the journal on leaves two records, its preliminary read and the
    // write, while the other commands leave one.
    runAll({
        {.name = "read",
         .args = {"read", "-o", "out.dRk"},
         .env = withJournal(),
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter* sim) {
                 const std::vector<JournalRecord> records = recordsOf(f);
                 ASSERT_EQ(records.size(), 1u);
                 expectWhoWhereWhen(records[0], sim->device(), 0);
                 EXPECT_EQ(records[0].start.command, RecordCommand::READ);
                 EXPECT_EQ(records[0].end->ending, RecordEnding::DONE);
                 // Blocks are compared in the form the journal stores, so the expected DeviceData
                 // goes through journalBlock first.
                 EXPECT_EQ(records[0].end->blockRead, journalBlock(SIM_BLOCK));
             }},
        // The meter read first (its own record), the file written with its digest, the block
        // before, the one sent and the one read back, and the lines it changed.
        {.name = "write",
         .args = {"write", "park.dRk", "--json"},
         .env = withJournal(),
         .outHas = {"\"record\":2", "\"backupRecord\":1"},
         .prepare = withWrongFile,
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter* sim) {
                 const std::vector<JournalRecord> records = recordsOf(f);
                 ASSERT_EQ(records.size(), 2u);
                 const JournalRecord& backup = records[0];
                 const JournalRecord& write = records[1];
                 // A step of the write, which went on: no exit status of its own.
                 expectWhoWhereWhen(backup, sim->device(), std::nullopt);
                 expectWhoWhereWhen(write, sim->device(), 0);
                 EXPECT_EQ(backup.start.command, RecordCommand::READ);
                 EXPECT_EQ(write.start.command, RecordCommand::WRITE);
                 EXPECT_EQ(write.start.settingsPath, (f.path() / "park.dRk").string());
                 EXPECT_EQ(write.start.settingsSha256, sha256Hex(f.read("park.dRk")));
                 // The block before must be the very one the preliminary read recorded. The next
                 // line ties it to the simulator's known block, so two equally wrong copies would
                 // not pass.
                 EXPECT_EQ(write.start.blockBefore, backup.end->blockRead);
                 EXPECT_EQ(write.start.blockBefore, journalBlock(SIM_BLOCK));
                 EXPECT_EQ(write.start.blockSent, journalBlock(WRONG_BLOCK));
                 EXPECT_EQ(write.end->blockRead, journalBlock(WRONG_BLOCK));
                 EXPECT_EQ(write.end->ending, RecordEnding::DONE);
                 // All 17 lines of the settings were confirmed by the meter, although only two of
                 // them changed. Lines written and lines changed are separate lists in the record.
                 EXPECT_EQ(write.end->linesWritten.size(), 17u);
                 EXPECT_EQ(linesOf(write.changes), (std::vector<int>{9, 17}));
                 EXPECT_TRUE(write.changes[0].confirmed);
                 EXPECT_NE(write.end->message.find("Проверено: таксометр держит записанное"), std::string::npos);
                 // Adding 1 turns "less than" into "not later than" for whole milliseconds: a read
                 // ended at 5000 and a write started at 5000 pass, since 5000 < 5001, while a read
                 // ended at 5001 fails.
                 EXPECT_LT(backup.end->endedAtMs, write.start.startedAtMs + 1) << "one after the other";
             }},
        {.name = "a write the meter did not keep",
         .sim = {"--fault", "keep-tariff=4"},
         .args = {"write", "park.dRk"},
         .env = withJournal(),
         .exitCode = 1,
         .prepare = withWrongFile,
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 const std::vector<JournalRecord> records = recordsOf(f);
                 ASSERT_EQ(records.size(), 2u);
                 // The exchange itself went through, but the block read back is not the one sent,
                 // which gives its own ending and exit status 1 instead of a communication
                 // failure.
                 EXPECT_EQ(records[1].end->ending, RecordEnding::DIFFERENT);
                 EXPECT_EQ(records[1].end->exitCode, 1);
                 EXPECT_EQ(linesOf(records[1].changes), (std::vector<int>{17})) << "by the read-back";
             }},
        // Tariff 6 never answered: the lines the meter took are named, and only they changed.
        {.name = "a partial write",
         .sim = {"--fault", "silent=0x22"},
         .args = {"write", "park.dRk"},
         .env = withJournal(),
         .exitCode = 4,
         .prepare = withWrongFile,
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 const std::vector<JournalRecord> records = recordsOf(f);
                 ASSERT_EQ(records.size(), 2u);
                 const RecordEnd& end = *records[1].end;
                 EXPECT_EQ(end.ending, RecordEnding::PARTIAL);
                 EXPECT_EQ(end.linesWritten, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17}));
                 // The write broke off, so no block was read back and the field stays empty. The
                 // changes below can therefore come only from the confirmed lines: 9 and 17 are
                 // both in that list.
                 EXPECT_EQ(end.blockRead, std::nullopt);
                 EXPECT_EQ(linesOf(records[1].changes), (std::vector<int>{9, 17}));
                 EXPECT_NE(end.message.find("Таксометр записан частично"), std::string::npos) << end.message;
             }},
        {.name = "a write refused at its first line",
         .sim = {"--fault", "refuse=0x62"},
         .args = {"write", "park.dRk"},
         .env = withJournal(),
         .exitCode = 5,
         .prepare = withWrongFile,
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 const std::vector<JournalRecord> records = recordsOf(f);
                 ASSERT_EQ(records.size(), 2u);
                 // The same broken-off write would be PARTIAL if the meter had taken even one
                 // line. Here the first line was refused, so both the written lines and the
                 // changes are empty.
                 EXPECT_EQ(records[1].end->ending, RecordEnding::REFUSED);
                 EXPECT_TRUE(records[1].end->linesWritten.empty());
                 EXPECT_TRUE(records[1].changes.empty());
             }},
        {.name = "verify",
         .args = {"verify", "park.dRk"},
         .env = withJournal(),
         .exitCode = 1,
         .prepare = withWrongFile,
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 const std::vector<JournalRecord> records = recordsOf(f);
                 // A verify changes nothing in the meter, so it has no preliminary read and leaves
                 // a single record, with the digest of the file it was compared against.
                 ASSERT_EQ(records.size(), 1u);
                 EXPECT_EQ(records[0].start.command, RecordCommand::VERIFY);
                 EXPECT_EQ(records[0].start.settingsSha256, sha256Hex(f.read("park.dRk")));
                 EXPECT_EQ(records[0].end->ending, RecordEnding::DIFFERENT);
                 EXPECT_EQ(records[0].end->blockRead, journalBlock(SIM_BLOCK));
             }},
        {.name = "clock",
         .args = {"clock"},
         .env = withJournal(),
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 const std::vector<JournalRecord> records = recordsOf(f);
                 ASSERT_EQ(records.size(), 1u);
                 EXPECT_EQ(records[0].start.command, RecordCommand::CLOCK);
                 // The time sent is optional in a record, since only some commands set it. The
                 // regular expression below dereferences it and has to match the whole text, so a
                 // trailing fraction or zone would fail.
                 ASSERT_TRUE(records[0].start.clockSent);
                 EXPECT_TRUE(
                     std::regex_match(*records[0].start.clockSent, std::regex(R"(20\d\d-\d\d-\d\d \d\d:\d\d:\d\d)")));
                 EXPECT_EQ(records[0].end->ending, RecordEnding::DONE);
             }},
        // Which password, never its value: not in the file in any form.
        {.name = "password",
         .sim = {"--taximeter-password", "527301"},
         .args = {"password", "shift", "--new-password-file", "new.txt", "--password-file", "access.txt"},
         .env = withJournal({}),
         .prepare =
             [](const TemporaryFolder& f) {
                 // The access password must equal the one the simulator was started with, or the
                 // exchange would not reach the DONE ending. Both values have six distinctive
                 // digits, so that finding them in the journal could hardly be chance.
                 f.write("new.txt", "918273\n");
                 f.write("access.txt", "527301\n");
             },
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 const std::vector<JournalRecord> records = recordsOf(f);
                 ASSERT_EQ(records.size(), 1u);
                 EXPECT_EQ(records[0].start.command, RecordCommand::PASSWORD);
                 EXPECT_EQ(records[0].start.passwordKind, PasswordKind::SHIFT);
                 EXPECT_EQ(records[0].end->ending, RecordEnding::DONE);
                 std::string bytes;
                 // SQLite may keep recent changes in the write-ahead log beside the database, so
                 // both files are searched. The log is often removed when the last connection
                 // closes, hence the test for its existence.
                 for (const char* name : {"journal.sqlite", "journal.sqlite-wal"})
                     if (std::filesystem::exists(f.path() / name)) bytes += f.read(name);
                 for (const std::uint32_t secret : {918273u, 527301u}) {
                     EXPECT_EQ(bytes.find(std::to_string(secret)), std::string::npos) << secret;
                     // Besides its decimal digits the value is sought as four bytes, highest
                     // first: 918273 is 0x000E0301, giving 00 0E 03 01. The braces build the
                     // string from four characters, so the leading zero byte is part of it and
                     // does not end it.
                     const std::string bigEndian{static_cast<char>(secret >> 24), static_cast<char>(secret >> 16),
                                                 static_cast<char>(secret >> 8), static_cast<char>(secret)};
                     EXPECT_EQ(bytes.find(bigEndian), std::string::npos) << secret;
                 }
             }},
        {.name = "the link test",
         .args = {"test", "--cycles", "1"},
         .env = withJournal(),
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 const std::vector<JournalRecord> records = recordsOf(f);
                 ASSERT_EQ(records.size(), 1u);
                 EXPECT_EQ(records[0].start.command, RecordCommand::LINK_TEST);
                 EXPECT_EQ(records[0].end->ending, RecordEnding::DONE);
                 EXPECT_EQ(records[0].end->message, "Таксометр ответил в 1 цикле из 1");
             }},
        {.name = "a read with no meter",
         .sim = {"--fault", "no-answer"},
         .args = {"read"},
         .env = withJournal(),
         .exitCode = 4,
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 const std::vector<JournalRecord> records = recordsOf(f);
                 ASSERT_EQ(records.size(), 1u);
                 EXPECT_EQ(records[0].end->ending, RecordEnding::NO_ANSWER);
                 EXPECT_EQ(records[0].end->exitCode, 4);
             }},
        // The read before the write fails: nothing is written, and the read's record says why.
        {.name = "a write whose read before finds no meter",
         .sim = {"--fault", "silent=0x70"},
         .args = {"write", "park.dRk"},
         .env = withJournal(),
         .exitCode = 4,
         .errHas = {"Запись не начата: таксометр не считан перед записью"},
         .frames = 10,
         .prepare = withWrongFile,
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter* sim) {
                 // All ten frames are the read's command, which was repeated until the program
                 // gave up. No write command is among them.
                 EXPECT_EQ(sim->commands(), std::vector<std::uint8_t>(10, 0x70));
                 const std::vector<JournalRecord> records = recordsOf(f);
                 ASSERT_EQ(records.size(), 1u);
                 EXPECT_EQ(records[0].start.command, RecordCommand::READ);
                 EXPECT_EQ(records[0].end->ending, RecordEnding::NO_ANSWER);
                 // A preliminary read that succeeds has no exit status, because the write goes on
                 // and takes it. This one ended the whole command, so status 4 is stored with the
                 // read.
                 EXPECT_EQ(records[0].end->exitCode, 4);
             }},
        // Without the journal nothing is recorded, and a write reads nothing first.
        {.name = "no journal",
         .args = {"write", "park.dRk", "--no-journal"},
         .env = withJournal(),
         .frames = 15,
         .prepare = withWrongFile,
         .check = [](const TemporaryFolder& f, const CliResult&,
                     const testing::SimMeter*) { EXPECT_FALSE(std::filesystem::exists(f.path() / JOURNAL)); }},
    });
}

// Ctrl+C in a read, and in a write while header line 4 is on its way: the meter took lines 1 to 3,
// and whether it took line 4 nobody knows; the record says so.
TEST(CliRecords, CancelledExchangesAreRecordedAsCancelled)
{
    // Both runs are under way before either is interrupted, so their waiting overlaps. The fault
    // keeps the read unfinished long enough for the signal to arrive during the exchange.
    MeterRun read({.name = "read", .sim = {"--fault", "late=400"}, .args = {"read"}, .env = withJournal(), .exitCode = 6});
    MeterRun write({.name = "write",
                    .sim = {"--fault", "silent=0x65"},
                    .args = {"write", "--no-backup", "park.dRk"},
                    .env = withJournal(),
                    .exitCode = 6,
                    .prepare = withWrongFile});
    // The signal must wait for the first frame. Sent earlier, it could end the program before an
    // exchange had begun, and there would be no cancelled exchange to record.
    ASSERT_EQ(read.sim().framesOnceThere(1, 5000).size(), 1u) << "the read began";
    read.cli().interrupt();
    ASSERT_EQ(write.sim().framesOnceThere(4, 5000).size(), 4u) << "header line 4 went out";
    write.cli().interrupt();
    read.finish();
    write.finish();

    const std::vector<JournalRecord> reads = recordsOf(read.folder());
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].end->ending, RecordEnding::CANCELLED);
    EXPECT_EQ(reads[0].end->exitCode, 6);
    const std::vector<JournalRecord> writes = recordsOf(write.folder());
    ASSERT_EQ(writes.size(), 1u);
    // The same Ctrl+C and the same exit status 6 give a different ending than the read's: the
    // meter already holds new lines, and that outweighs the cancellation, which is left to the
    // message.
    EXPECT_EQ(writes[0].end->ending, RecordEnding::PARTIAL);
    EXPECT_EQ(writes[0].end->linesWritten, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(writes[0].end->linesUnconfirmed, (std::vector<int>{4}));
    EXPECT_NE(writes[0].end->message.find("Обмен отменен"), std::string::npos) << writes[0].end->message;
}

// A journal that cannot take a record, and what it is: another program's database, a file that is
// no database, a journal of a newer version, a folder, a disk that takes no more.
struct Unrecordable {
    const char* name;
    // Puts the obstacle at the journal's path before the program starts.
    std::function<void(const TemporaryFolder&)> make;
    // The text expected directly after the journal's name in the error output. When it is empty,
    // only the name is required and the wording stays open.
    const char* reason;
    // Handed on to CliStart and applied to the child alone. The test can thus create a proper
    // journal without a limit, and only the program then meets the bound of 20000 bytes.
    long fileSizeLimit = -1;
};

// Runs SQL on the file directly, past the Journal class, to produce states which that class would
// not create itself.
void sqlite(const std::filesystem::path& path, const char* sql)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(path.string().c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    sqlite3_close(database);
}

// Each row is combined with four commands, so five rows make twenty runs, and a new row adds four
// more.
const Unrecordable UNRECORDABLE[] = {
    {"another program's database",
     [](const TemporaryFolder& f) { sqlite(f.path() / JOURNAL, "CREATE TABLE invoices (id INTEGER)"); },
     "это база SQLite другой программы, не журнал taxiprog"},
    {"no database", [](const TemporaryFolder& f) { f.write(JOURNAL, std::string(4096, 'x')); },
     "это не файл базы данных SQLite"},
    {"a newer journal",
     [](const TemporaryFolder& f) {
         // The journal is opened for writing just to create it. The result is a temporary that is
         // gone at the end of this statement, before the next one opens the same file to raise its
         // version.
         ASSERT_TRUE(Journal::open(f.path() / JOURNAL, JournalAccess::WRITE));
         sqlite(f.path() / JOURNAL, "PRAGMA user_version = 99");
     },
     "журнал записан более новой версией taxiprog"},
    {"a folder", [](const TemporaryFolder& f) { std::filesystem::create_directory(f.path() / JOURNAL); }, ""},
    {"a disk that takes no more",
     [](const TemporaryFolder& f) { ASSERT_TRUE(Journal::open(f.path() / JOURNAL, JournalAccess::WRITE)); }, "", 20000},
};

// A folder has no bytes to read, so a fixed word stands for it. The comparison before and after
// then still notices if the folder was replaced by a file.
std::string contentOf(const std::filesystem::path& path)
{
    if (std::filesystem::is_directory(path)) return "folder";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each change stops before the line, naming the journal and why; the file is left as it was.
// A read goes on, with one warning.
TEST(CliRecords, AJournalThatTakesNoRecordStopsEveryChangeBeforeTheLine)
{
    // CliProcess can be neither copied nor moved, so it is held by pointer for the run to move
    // into the vector. Members are destroyed in reverse order: the process goes first and is
    // killed if still running, before its folder and its simulator disappear.
    struct Run {
        const Unrecordable& journal;
        std::vector<std::string> args;
        std::unique_ptr<testing::SimMeter> sim;
        std::unique_ptr<TemporaryFolder> folder;
        std::string before;
        std::unique_ptr<CliProcess> cli;
    };
    // Three commands that change the meter, and a read for contrast, which must go on in the same
    // circumstances.
    const std::vector<std::vector<std::string>> commands{
        {"write", "park.dRk"}, {"clock"}, {"password", "admin", "--new-password-file", "new.txt"}, {"read"}};
    std::vector<Run> runs;
    // This loop only starts the processes and the next one waits for them, so the twenty runs
    // proceed side by side instead of one after another.
    for (const Unrecordable& journal : UNRECORDABLE)
        for (const std::vector<std::string>& args : commands) {
            Run run{journal, args, nullptr, std::make_unique<TemporaryFolder>(), {}, nullptr};
            run.sim = std::make_unique<testing::SimMeter>(run.folder->path().string(), std::vector<std::string>{});
            // The simulator has to exist by now, since its device name is known only then and COM1
            // must point to it.
            run.folder->write("dRk.cfG", "[PORTS]\r\nCOM1=" + run.sim->device() + "\r\n");
            withWrongFile(*run.folder);
            run.folder->write("new.txt", "1\n");
            journal.make(*run.folder);
            // Taken after the obstacle is in place and before the program starts. Any later, it
            // could already contain what the program did.
            run.before = contentOf(run.folder->path() / JOURNAL);
            run.cli = std::make_unique<CliProcess>(run.folder->path(), args, withJournal(),
                                                   CliStart{.fileSizeLimit = journal.fileSizeLimit});
            runs.push_back(std::move(run));
        }
    for (Run& run : runs) {
        SCOPED_TRACE(std::string(run.journal.name) + ": " + run.args[0]);
        ASSERT_TRUE(run.sim->started()) << run.sim->failure();
        const CliResult result = run.cli->wait();
        // The environment gives just a relative name, but the message must show the full path.
        const std::string named = "Журнал работ «" + (run.folder->path() / JOURNAL).string() + "»: ";
        EXPECT_NE(result.err.find(named + run.journal.reason), std::string::npos) << result.err;
        if (run.args[0] == "read") {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_NE(result.err.find("Обмен идет без записи в журнал работ"), std::string::npos) << result.err;
            // The read reached the meter exactly once, so the missing journal neither stopped nor
            // repeated the exchange.
            EXPECT_EQ(run.sim->framesOnceThere(1, 1000).size(), 1u);
        } else {
            EXPECT_EQ(result.exitCode, 2) << result.err;
            EXPECT_NE(result.err.find("Без записи в журнале работ таксометр не меняется: команда не выполнена"),
                      std::string::npos)
                << result.err;
            EXPECT_TRUE(run.sim->frames().empty()) << "nothing reached the line";
        }
        // The row with the size limit has a genuine journal that the program can open and work on,
        // so its bytes are not compared. The other four rows must find theirs unchanged.
        if (run.journal.fileSizeLimit < 0) {
            EXPECT_EQ(contentOf(run.folder->path() / JOURNAL), run.before) << "the file left as it was";
        }
    }
}

// On a terminal, a change whose journal does not open is refused before anyone is asked for a
// password, on one meter and on a fleet alike; a read still asks.
TEST(CliRecords, AChangeTheJournalWouldRefuseAsksForNoPassword)
{
    TemporaryFolder folder;
    withWrongFile(folder);
    std::filesystem::create_directory(folder.path() / JOURNAL);  // no journal can open there
    // The journal is given as an option here, with its full path, because these runs are started
    // without an environment of their own.
    const std::string journal = folder.file(JOURNAL);
    const std::vector<std::vector<std::string>> changes{
        {"write", "park.dRk"}, {"clock"}, {"password", "admin"}, {"write", "park.dRk", "--port", "1-2"}};
    for (std::vector<std::string> args : changes) {
        // Judged by the arguments before --journal is added: the fleet command has four, the
        // others two. After the insertion below all of them would have more than two.
        SCOPED_TRACE(args[0] + (args.size() > 2 ? " on a fleet" : ""));
        args.insert(args.end(), {"--journal", journal});
        TerminalRun run(folder.path(), args);
        EXPECT_EQ(run.exitCode(), 2) << run.shown();
        EXPECT_NE(run.shown().find("Без записи в журнале работ таксометр не меняется"), std::string::npos)
            << run.shown();
        // The first letter is left out so that both the capitalised and the lower-case word are
        // found.
        EXPECT_EQ(run.shown().find("ароль"), std::string::npos) << "no prompt: " << run.shown();
    }
    // The same unusable journal with a read: the prompt appears, which also shows that its absence
    // above is not just a terminal on which nothing is ever asked.
    TerminalRun read(folder.path(), {"read", "--journal", journal});
    EXPECT_TRUE(read.waitFor("Введите пароль доступа: ")) << read.shown();
}

// A wrong file written, then undone: the meter holds its old settings again, and verify against
// the file read before says so.
TEST(CliRecords, RestoreUndoesAWrongWrite)
{
    TemporaryFolder folder;
    testing::SimMeter sim(folder.path().string(), {});
    ASSERT_TRUE(sim.started()) << sim.failure();
    folder.write("dRk.cfG", "[PORTS]\r\nCOM1=" + sim.device() + "\r\n");
    // Each command is waited for before the next starts, so the records are numbered in the order
    // of the calls below.
    const auto run = [&](const std::vector<std::string>& args) {
        return CliProcess(folder.path(), args, withJournal()).wait();
    };
    ASSERT_EQ(run({"read", "-o", "old.dRk"}).exitCode, 0);
    withWrongFile(folder);
    ASSERT_EQ(run({"write", "park.dRk"}).exitCode, 0);  // records 2 (the read before) and 3
    // Status 1 proves that the wrong file really changed the meter. Without this step the final
    // verify could succeed although nothing had been undone.
    ASSERT_EQ(run({"verify", "old.dRk"}).exitCode, 1);

    // A script must say yes; a record that knows no block before cannot be restored.
    const std::size_t framesSoFar = sim.frames().size();
    const CliResult unconfirmed = run({"restore", "3"});
    EXPECT_EQ(unconfirmed.exitCode, 2);
    EXPECT_NE(unconfirmed.err.find("в сценарии задайте --yes"), std::string::npos) << unconfirmed.err;
    // With --yes the missing confirmation is out of the way, so the refusal can only come from the
    // record. Record 1 is the plain read, which has no block before it.
    const CliResult ofARead = run({"restore", "1", "--yes"});
    EXPECT_EQ(ofARead.exitCode, 2);
    EXPECT_NE(ofARead.err.find("Запись 1 (чтение) не хранит настроек"), std::string::npos) << ofARead.err;
    // No record has this number, and that is refused with the same status as the other two.
    EXPECT_EQ(run({"restore", "99", "--yes"}).exitCode, 2);
    EXPECT_EQ(sim.frames().size(), framesSoFar) << "nothing reached the line";

    const CliResult restored = run({"restore", "3", "--yes", "--json"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_NE(restored.out.find("\"restoredFrom\":3"), std::string::npos) << restored.out;
    EXPECT_NE(restored.err.find("Строка 09 различается"), std::string::npos) << "the lines it changes, shown";
    EXPECT_EQ(run({"verify", "old.dRk"}).exitCode, 0);

    const std::vector<JournalRecord> records = recordsOf(folder);
    ASSERT_EQ(records.size(), 7u);  // read, read before, write, verify, read before, restore, verify
    const JournalRecord& write = records[2];
    const JournalRecord& restore = records[5];
    EXPECT_EQ(restore.start.command, RecordCommand::RESTORE);
    // The restore sends what the meter held before record 3, and its own block before is what
    // record 3 left behind. It could therefore be undone in the same way as the write.
    EXPECT_EQ(restore.start.blockSent, write.start.blockBefore);
    EXPECT_EQ(restore.start.blockBefore, write.end->blockRead);
    EXPECT_EQ(restore.end->ending, RecordEnding::DONE);
    EXPECT_EQ(linesOf(restore.changes), (std::vector<int>{9, 17}));
    EXPECT_NE(restore.end->message.find("до записи 3"), std::string::npos) << restore.end->message;

    // Done already: the meter holds that block, and nothing is written.
    const std::size_t framesBefore = sim.frames().size();
    const CliResult again = run({"restore", "3", "--yes"});
    // Having nothing to write counts as success, so a script may repeat the command.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.err.find("записывать нечего"), std::string::npos) << again.err;
    EXPECT_EQ(sim.frames().size(), framesBefore + 1) << "the read before it alone";
}

// On a terminal the operator sees what changes and answers; anything but yes writes nothing.
TEST(CliRecords, RestoreOnATerminalAsksFirst)
{
    TemporaryFolder folder;
    testing::SimMeter sim(folder.path().string(), {});
    ASSERT_TRUE(sim.started()) << sim.failure();
    folder.write("dRk.cfG", "[PORTS]\r\nCOM1=" + sim.device() + "\r\n");
    withWrongFile(folder);
    // An empty access password from a file. The program then has no password to ask for, and the
    // confirmation is the only question on the terminal.
    folder.write("pass.txt", "\n");
    // Leaves record 1, the read before, and record 2, the write that the restores below refer to.
    ASSERT_EQ(CliProcess(folder.path(), {"write", "park.dRk"}, withJournal()).wait().exitCode, 0);
    const std::string journal = folder.file(JOURNAL);

    // The refusal comes first because it leaves the wrong settings in place for the second round
    // to undo. It costs one frame, the read that finds the differences; the consent costs 1 + 14 +
    // 1 = 16: that read, the frames of the write and the read-back.
    for (const auto& [answer, exitCode, frames] : {std::tuple{"нет", 6, 1u}, std::tuple{"да", 0, 1u + 14 + 1}}) {
        SCOPED_TRACE(answer);
        const std::size_t before = sim.frames().size();
        TerminalRun restore(folder.path(), {"restore", "2", "--password-file", "pass.txt", "--journal", journal});
        ASSERT_TRUE(restore.waitFor("настройки, бывшие до записи 2? [да/нет] ")) << restore.shown();
        EXPECT_NE(restore.shown().find("Строка 17 различается"), std::string::npos) << restore.shown();
        // Checked while the question is still open, before the answer is typed.
        EXPECT_TRUE(restore.echoOn()) << "a question, not a password";
        restore.type(std::string(answer) + "\n");
        EXPECT_EQ(restore.exitCode(), exitCode) << restore.shown();
        EXPECT_EQ(sim.frames().size() - before, frames);
    }
}

// The report of the last 90 days: a new file only its user may read, in the temporary folder,
// handed to the system's opener by its path alone; a journal not there still gets its page.
TEST(CliRecords, TheReportOfTheLastNinetyDaysInAFileOfTheUsersOwn)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.path() / "tmp");
    std::filesystem::create_directory(folder.path() / "bin");
    {
        // The inner block closes the test's own journal before the program opens it.
        JournalResult<Journal> journal = Journal::open(folder.path() / JOURNAL, JournalAccess::WRITE);
        ASSERT_TRUE(journal) << journal.failure;
        const std::int64_t now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        // One record lies a day outside the 90 days and one well inside. The meter names differ,
        // so each can be searched for in the page.
        for (const auto& [meter, daysAgo] : {std::pair{"ТАКСИ СТАРОЕ", 91}, std::pair{"ТАКСИ НОВОЕ", 2}}) {
            DeviceData block = SIM_BLOCK;
            // The block keeps its header text in the OEM code page, so the UTF-8 literal is
            // converted before it is stored. Index 0 is the first header line, which matches
            // linesWritten = {1} below.
            const std::string oem = utf8ToOem(meter);
            storeHeaderLine(block, 0, oem.data(), oem.size());
            RecordStart start;
            // The multiplication has to be done in 64 bits: 91 days are 7,862,400,000 ms, more
            // than a 32-bit integer can hold.
            start.startedAtMs = now - std::int64_t{daysAgo} * 86'400'000;
            start.command = RecordCommand::WRITE;
            start.blockSent = journalBlock(block);
            start.blockBefore = journalBlock(SIM_BLOCK);
            RecordEnd end;
            end.endedAtMs = start.startedAtMs + 8000;
            end.ending = RecordEnding::DONE;
            end.linesWritten = {1};
            // beginRecord yields the number under which finishRecord then stores the end, so the
            // two calls must come in this order.
            ASSERT_TRUE(journal.value->finishRecord(*journal.value->beginRecord(start).value, end));
        }
    }
    // The system's opener, as xdg-open is called: it notes what it was given.
    folder.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    // The script must be executable to be started as a command. It writes each argument on a line
    // of its own into a file named after itself, bin/xdg-open.args.
    std::filesystem::permissions(folder.path() / "bin/xdg-open", std::filesystem::perms::owner_all);
    std::map<std::string, std::string> env = withJournal();
    env["TMPDIR"] = folder.file("tmp");
    // The folder with the script comes first, so it is found before an opener installed on the
    // system. The usual folders stay for whatever else has to be started.
    env["PATH"] = folder.file("bin") + ":/usr/bin:/bin";

    const CliResult report = CliProcess(folder.path(), {"journal", "report", "--open"}, env).wait();
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const std::string path = report.out.substr(0, report.out.find('\n'));
    EXPECT_TRUE(std::regex_match(path, std::regex(folder.file("tmp") + "/taxiprog-report-\\w{6}\\.html"))) << path;
    struct stat facts {};
    ASSERT_EQ(stat(path.c_str(), &facts), 0);
    // st_mode also holds the file type, so the mask keeps only the permission bits: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
    std::ifstream written(path);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string page((std::istreambuf_iterator<char>(written)), {});
    EXPECT_NE(page.find("ТАКСИ НОВОЕ"), std::string::npos);
    EXPECT_EQ(page.find("ТАКСИ СТАРОЕ"), std::string::npos) << "91 days ago: outside the report";
    // The whole content is compared, so a second argument, which would add a line, fails as well.
    EXPECT_EQ(folder.read("bin/xdg-open.args"), path + "\n");

    // A second report is another file: the first one stays as it was.
    const CliResult second = CliProcess(folder.path(), {"journal", "report"}, env).wait();
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Each output names its own file, and the six varying characters in the name make them differ.
    EXPECT_NE(second.out, report.out);

    env["TAXIPROG_JOURNAL"] = "missing.sqlite";
    const CliResult missing = CliProcess(folder.path(), {"journal", "report"}, env).wait();
    // The command reports failure by its status and still prints the path of a page, so a caller
    // cannot take a printed path as a sign of success.
    EXPECT_EQ(missing.exitCode, 2);
    const std::string failed = missing.out.substr(0, missing.out.find('\n'));
    std::ifstream in(failed);
    const std::string failurePage((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(failurePage.find("Отчет не составлен"), std::string::npos) << failed;
}

}  // namespace
}  // namespace taxi::test
