// The journal as the programs' exchanges use it: who and when filled in, the program's own folder
// made on a fresh account, a journal that could not be opened tried again at the next record, the
// rule that a change needs its record; the engine's endings as the journal tells them; and what
// a run knows of a meter's block before a write.
#include <gtest/gtest.h>

#include "journal/blocks_seen.h"
#include "journal/exchange_journal.h"
#include "journal/exchange_outcome.h"
#include "link/command_texts.h"
#include "sample_records.h"
#include "tests/support/working_folder.h"

namespace taxi {
namespace {

const ProgramIdentity WHO{"taxiprog-cli", "2.0", "оператор", "мастерская-1"};

// The clock reads the caller's variable by reference, so a test moves time by changing it; the
// variable must outlive the journal.
ExchangeJournal journalAt(const JournalLocation& location, std::int64_t& now)
{
    return ExchangeJournal(location, WHO, [&now] { return now; });
}

TEST(ExchangeJournal, FillsInWhoAndWhenAndMakesItsOwnFolderOnAFreshAccount)
{
    test::TemporaryFolder folder;
    // A fresh account: not even the data folder is there (XDG_DATA_HOME, or %LOCALAPPDATA%).
    const JournalEnvironment fresh{{}, folder.path() / "data", folder.path(), folder.path() / "data"};
    // The location carries a path and whether its folder is the program's own, which is what
    // separates this test from the next one, where a missing folder stays missing.
    const JournalLocation location = journalLocation(fresh);
    ASSERT_TRUE(location.ownFolder);
    ASSERT_EQ(location.path, folder.path() / "data" / "taxiprog" / "journal.sqlite");
    std::int64_t now = test::SAMPLE_START_MS;
    ExchangeJournal journal = journalAt(location, now);
    EXPECT_TRUE(journal.keepsRecords());

    RecordStart start;
    start.command = RecordCommand::READ;
    // The journal puts its own identity over whatever the caller sets here.
    start.program = "ignored";
    const JournalResult<std::int64_t> number = journal.begin(start);
    ASSERT_TRUE(number) << number.failure;
    // Moved between opening and closing so that the two stamps differ: the end must read 800 ms
    // after the start.
    now += 800;
    RecordEnd end;
    end.ending = RecordEnding::DONE;
    ASSERT_TRUE(journal.finish(*number.value, end));

    const JournalResult<std::optional<JournalRecord>> kept = journal.record(*number.value);
    // Two questions in one: whether the lookup worked, and whether it found a record. Both must
    // hold before the double dereference below.
    ASSERT_TRUE(kept && *kept.value) << kept.failure;
    const JournalRecord& record = **kept.value;
    EXPECT_EQ(record.start.program, "taxiprog-cli");
    EXPECT_EQ(record.start.programVersion, "2.0");
    EXPECT_EQ(record.start.osUser, "оператор");
    EXPECT_EQ(record.start.host, "мастерская-1");
    EXPECT_EQ(record.start.startedAtMs, test::SAMPLE_START_MS);
    EXPECT_EQ(record.end->endedAtMs, test::SAMPLE_START_MS + 800);
    EXPECT_TRUE(std::filesystem::is_regular_file(location.path));
}

// A folder the operator named is not made (a typing mistake would start a journal nobody reads);
// its failure names the path. Once it is there, the next record goes in.
TEST(ExchangeJournal, ANamedJournalInAMissingFolderIsRefusedUntilTheFolderIsThere)
{
    test::TemporaryFolder folder;
    const std::filesystem::path named = folder.path() / "мастерская" / "journal.sqlite";
    std::int64_t now = test::SAMPLE_START_MS;
    ExchangeJournal journal = journalAt({named, {}, false}, now);
    // The failure is told by begin(); building the journal object reports nothing.
    const JournalResult<std::int64_t> refused = journal.begin({});
    ASSERT_FALSE(refused);
    // rfind with position 0 can match just at the start, so this asks for a prefix and leaves the
    // reason after it open.
    EXPECT_EQ(refused.failure.rfind("Журнал работ «" + named.string() + "»: ", 0), 0u) << refused.failure;
    EXPECT_FALSE(std::filesystem::exists(named.parent_path()));
    // The same failure is worded two ways: a command that changes the meter is not carried out,
    // one that just looks goes on without a record.
    EXPECT_NE(changeRefusedText(refused.failure).find("команда не выполнена"), std::string::npos);
    EXPECT_NE(goesOnUnrecordedText(refused.failure).find("без записи"), std::string::npos);

    std::filesystem::create_directory(named.parent_path());
    EXPECT_TRUE(journal.begin({})) << "tried again at the next record";
}

TEST(ExchangeJournal, NoneRecordsNothing)
{
    ExchangeJournal journal = ExchangeJournal::none();
    // begin() fails here too, so keepsRecords() is how a caller tells a journal that is off from
    // one that could not be opened.
    EXPECT_FALSE(journal.keepsRecords());
    EXPECT_FALSE(journal.begin({}));
    EXPECT_EQ(journal.pathText(), "");
}

TEST(ExchangeJournal, WhatChangesTheMeterNeedsItsRecord)
{
    // This split decides whether a command may go on when its record could not be opened; a new
    // command belongs in one of the two lists.
    for (const RecordCommand change :
         {RecordCommand::WRITE, RecordCommand::RESTORE, RecordCommand::CLOCK, RecordCommand::PASSWORD})
        EXPECT_TRUE(changesTheMeter(change)) << commandWord(change);
    for (const RecordCommand look : {RecordCommand::READ, RecordCommand::VERIFY, RecordCommand::LINK_TEST})
        EXPECT_FALSE(changesTheMeter(look)) << commandWord(look);
}

ExchangeResult resultOf(ExchangeEnding ending, std::vector<int> written = {}, std::vector<int> unconfirmed = {})
{
    ExchangeResult result;
    result.ending = ending;
    result.writtenLines = std::move(written);
    result.unconfirmedLines = std::move(unconfirmed);
    return result;
}

TEST(ExchangeOutcome, EachEndingAsTheJournalTellsIt)
{
    const struct {
        ExchangeResult result;
        RecordEnding ending;
    } cases[] = {
        {resultOf(ExchangeEnding::SUCCESS, {1, 2}), RecordEnding::DONE},
        {resultOf(ExchangeEnding::NO_ANSWER), RecordEnding::NO_ANSWER},
        {resultOf(ExchangeEnding::NO_ANSWER, {1, 2, 3}), RecordEnding::PARTIAL},
        {resultOf(ExchangeEnding::CANCELLED, {1}, {2}), RecordEnding::PARTIAL},
        {resultOf(ExchangeEnding::CANCELLED), RecordEnding::CANCELLED},
        {resultOf(ExchangeEnding::TARIFFS_NOT_TAKEN, {1, 2, 3, 4, 5}, {6, 15, 16, 17}), RecordEnding::PARTIAL},
        {resultOf(ExchangeEnding::PORT_REFUSED), RecordEnding::PORT_REFUSED},
        {resultOf(ExchangeEnding::PORT_LOST), RecordEnding::FAILED},
        {resultOf(ExchangeEnding::WRONG_PASSWORD), RecordEnding::REFUSED},
        {resultOf(ExchangeEnding::SHIFT_OPEN), RecordEnding::REFUSED},
        {resultOf(ExchangeEnding::REFUSED), RecordEnding::REFUSED},
        {resultOf(ExchangeEnding::BAD_DATA), RecordEnding::REFUSED},
        {resultOf(ExchangeEnding::UNEXPECTED_ANSWER), RecordEnding::FAILED},
    };
    for (const auto& c : cases) {
        const RecordEnd end = recordEndOf(c.result, "слова");
        EXPECT_EQ(end.ending, c.ending) << endingWord(c.ending);
        EXPECT_EQ(end.linesWritten, c.result.writtenLines);
        EXPECT_EQ(end.linesUnconfirmed, c.result.unconfirmedLines);
        EXPECT_EQ(end.message, "слова");
    }
}

// The words of the window at each ending, also where it shows none (Cancel, a port given up).
TEST(ExchangeOutcome, TheMessageIsWhatTheWindowShowsAtThatEnding)
{
    const MeterCommandRow& clock = meterCommand(MeterCommand::DATE_TIME);
    const MeterCommandRow& write = meterCommand(MeterCommand::WRITE);
    ExchangeResult refusedPort = resultOf(ExchangeEnding::PORT_REFUSED);
    // resultOf() has no argument for the port's reason, so it is set here; the message appends it
    // after a colon.
    refusedPort.portFailure = "занят другой программой";
    const struct {
        ExchangeResult result;
        const MeterCommandRow& command;
        std::string message;
    } cases[] = {
        {resultOf(ExchangeEnding::SUCCESS), clock, CLOCK_SET_TEXT},
        {resultOf(ExchangeEnding::BAD_DATA), clock, std::string(BAD_DATA_TEXT) + "\n" + CLOCK_NOT_SET_TEXT},
        {resultOf(ExchangeEnding::CANCELLED), clock, std::string(CANCELLED_TEXT) + "\n" + CLOCK_NOT_SET_TEXT},
        {refusedPort, write, std::string(PORT_NOT_OPEN_TEXT) + ": занят другой программой"},
        {resultOf(ExchangeEnding::TARIFFS_NOT_TAKEN, {1, 2, 3, 4, 5}), write, TARIFFS_NOT_TAKEN_TEXT},
        {resultOf(ExchangeEnding::CANCELLED, {1}, {2}), write,
         std::string(PARTIAL_WRITE_TEXT) + "\n" + CANCELLED_TEXT + "\nТаксометр принял строки: 1; не подтверждена: 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(endingMessage(c.result, c.command), c.message);
}

TEST(ExchangeOutcome, ALinkTestEndsByItsVerdicts)
{
    // The first two numbers are cycles run and cycles answered. One miss in 21 is enough for
    // NO_ANSWER, and 0 of 0 counts as cancelled, though the two numbers are equal. The noun
    // follows the Russian number: 21 takes "цикла", 3 takes "циклов".
    const struct {
        LinkTestVerdicts test;
        RecordEnding ending;
        const char* message;
    } cases[] = {
        {{3, 3, false, {}}, RecordEnding::DONE, "Таксометр ответил в 3 из 3 циклов"},
        {{21, 20, false, {}}, RecordEnding::NO_ANSWER, "Таксометр ответил в 20 из 21 цикла"},
        {{0, 0, false, {}}, RecordEnding::CANCELLED, "Проверка связи отменена до первого ответа"},
        {{0, 0, true, "нет такого устройства"},
         RecordEnding::PORT_REFUSED,
         "Порт не открывается :-(: нет такого устройства"},
    };
    for (const auto& c : cases) {
        const RecordEnd end = linkTestEnd(c.test);
        EXPECT_EQ(end.ending, c.ending) << c.message;
        EXPECT_EQ(end.message, c.message);
    }
}

TEST(BlocksSeen, TheLastReadOfAPortUntilAWriteThere)
{
    // A block is remembered by port number together with device path, since the same number can
    // come to stand for another device.
    BlocksSeen seen;
    const DeviceData first = test::meterBlock("ПЕРВЫЙ");
    const DeviceData second = test::meterBlock("ВТОРОЙ");
    EXPECT_EQ(seen.before(1, "/dev/ttyUSB0"), std::nullopt);
    seen.read(1, "/dev/ttyUSB0", first);
    seen.read(1, "/dev/ttyUSB0", second);
    seen.read(2, "/dev/ttyUSB1", first);
    EXPECT_EQ(seen.before(1, "/dev/ttyUSB0"), journalBlock(second)) << "the last read";
    EXPECT_EQ(seen.before(1, "/dev/ttyUSB7"), std::nullopt) << "another device behind the number";
    // After a write the block read earlier no longer describes the meter, so keeping it would put
    // a false "before" into the next record.
    seen.written(1, "/dev/ttyUSB0");
    EXPECT_EQ(seen.before(1, "/dev/ttyUSB0"), std::nullopt) << "forgotten after a write there";
    EXPECT_EQ(seen.before(2, "/dev/ttyUSB1"), journalBlock(first)) << "the other port's kept";
}

}  // namespace
}  // namespace taxi
