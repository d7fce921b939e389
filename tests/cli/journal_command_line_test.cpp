// The journal command's words and options read from the command line, and every mistake in them
// named before the journal is opened.
#include <gtest/gtest.h>

#include "cli/common/cli_options.h"

namespace taxi::cli {
namespace {

using Action = JournalOptions::Action;

// Reads argument lists through the parser alone, so no journal is opened and no port is needed.
// One test checks which field each word and option lands in, another the exact message for each
// mistake, and the last the help text. An action word after journal picks what to do, and without
// one the records are listed. The filters and the journal's path sit in the journal options, but
// --port fills the same field that the meter commands use, and restore is a command of its own
// that borrows the journal's path.
TEST(JournalCommandLine, EachActionWithWhatItTakes)
{
    // Both ways of giving a value are mixed here, after a space and after an equals sign. A date
    // with a time has a space inside and must arrive as one argument.
    const ParsedCommandLine list =
        parseCommandLine({"journal", "--since", "2025-01-01", "--until=2025-01-31 18:00", "--port", "2", "--command",
                          "write", "--meter", "Ёлка", "--last", "0", "--journal", "j.sqlite", "--json"});
    ASSERT_EQ(list.error, "");
    EXPECT_EQ(list.options.command, Command::JOURNAL);
    EXPECT_EQ(list.options.journal.action, Action::LIST);
    EXPECT_EQ(list.options.journal.since, "2025-01-01");
    EXPECT_EQ(list.options.journal.until, "2025-01-31 18:00");
    EXPECT_EQ(list.options.port, 2);
    EXPECT_EQ(list.options.journal.command, "write");
    EXPECT_EQ(list.options.journal.meter, "Ёлка");
    // Zero asks for all the records and must stay distinct from no --last at all, which gives the
    // default listing checked at the end of this test.
    EXPECT_EQ(list.options.journal.last, 0);
    EXPECT_EQ(list.options.journal.path, "j.sqlite");
    // The port given above only filters records, so the command must not count as one that uses
    // the line.
    EXPECT_FALSE(usesSerialLine(Command::JOURNAL));

    const ParsedCommandLine show = parseCommandLine({"journal", "show", "12"});
    ASSERT_EQ(show.error, "");
    EXPECT_EQ(show.options.journal.action, Action::SHOW);
    EXPECT_EQ(show.options.journal.recordNumber, 12);

    // The two formats are not alternatives: one export may write both files, and at least one must
    // be named.
    const ParsedCommandLine both = parseCommandLine({"journal", "export", "--csv", "a.csv", "--html", "a.html"});
    ASSERT_EQ(both.error, "");
    EXPECT_EQ(both.options.journal.action, Action::EXPORT);
    EXPECT_EQ(both.options.journal.csv, "a.csv");
    EXPECT_EQ(both.options.journal.html, "a.html");

    EXPECT_EQ(parseCommandLine({"journal", "check"}).options.journal.action, Action::CHECK);
    const CliOptions report = parseCommandLine({"journal", "report", "--open"}).options;
    EXPECT_EQ(report.journal.action, Action::REPORT);
    EXPECT_TRUE(report.journal.open);
    // The record's number follows the command directly, and --journal tells where that record is
    // read from.
    const CliOptions restore = parseCommandLine({"restore", "12", "--yes", "--no-backup", "--journal", "j"}).options;
    EXPECT_EQ(restore.command, Command::RESTORE);
    EXPECT_EQ(restore.restoreRecord, 12);
    EXPECT_TRUE(restore.yes && restore.noBackup);
    EXPECT_EQ(restore.journal.path, "j");
    EXPECT_TRUE(parseCommandLine({"write", "park.dRk", "--no-journal"}).options.noJournal);
    EXPECT_EQ(parseCommandLine({"journal"}).options.journal.last, DEFAULT_JOURNAL_LISTING);
}

// A message must match in full, and each row holds one mistake. Zero fails as a record number
// because numbering starts at 1, while --last takes it. 2025-02-30 has the right form but is no
// real day, so the form alone is not enough. The -1 after --last is read as its value and refused
// for its range, not taken for another option. A second number after show or restore gets the same
// message as a missing one.
TEST(JournalCommandLine, MistakesAreNamed)
{
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"journal", "show"}, "команде journal show нужен номер записи"},
        {{"journal", "show", "0"}, "номер записи — целое число от 1, а не «0»"},
        {{"journal", "show", "x1"}, "номер записи — целое число от 1, а не «x1»"},
        {{"journal", "export"}, "команде journal export нужен --csv ФАЙЛ или --html ФАЙЛ"},
        {{"journal", "restore", "3"}, "после journal — show N, export, report или check, а не «restore»"},
        {{"journal", "--open"}, "--open относится только к journal report"},
        {{"journal", "check", "now"}, "лишний аргумент «now»"},
        {{"journal", "show", "1", "2"}, "команде journal show нужен номер записи"},
        {{"journal", "--csv", "a.csv"}, "--csv и --html относятся только к journal export"},
        {{"journal", "check", "--since", "2025-01-01"},
         "отбор записей (--since, --until, --port, --command, --meter) — только для списка и для export"},
        {{"journal", "show", "1", "--port", "1"},
         "отбор записей (--since, --until, --port, --command, --meter) — только для списка и для export"},
        {{"journal", "check", "--last", "5"}, "--last относится только к списку записей"},
        {{"journal", "--since", "01.01.2025"}, "дата — ГГГГ-ММ-ДД или ГГГГ-ММ-ДД ЧЧ:ММ, а не «01.01.2025»"},
        {{"journal", "--until", "2025-02-30"}, "дата — ГГГГ-ММ-ДД или ГГГГ-ММ-ДД ЧЧ:ММ, а не «2025-02-30»"},
        {{"journal", "--command", "erase"},
         "команда журнала — read, write, verify, clock, password, test или restore, а не «erase»"},
        {{"journal", "--last", "-1"}, "число записей — от 0 (все) до 1000000, а не «-1»"},
        {{"journal", "--journal", ""}, "параметру «--journal» нужно имя файла"},
        {{"journal", "--device", "/dev/ttyUSB0"}, "параметр «--device» не относится к команде journal"},
        {{"read", "--since", "2025-01-01"}, "параметр «--since» относится только к команде journal"},
        // What the meter commands take of the journal: a journal of their own, or none; restore
        // reads its record there and never goes without one.
        {{"read", "--journal", "j.sqlite", "--no-journal"},
         "--journal и --no-journal вместе не задаются: выберите одно"},
        {{"journal", "--no-journal"}, "параметр «--no-journal» не относится к команде journal"},
        {{"restore", "3", "--no-journal"}, "параметр «--no-journal» не относится к команде restore"},
        {{"read", "--no-backup"}, "параметр «--no-backup» не относится к команде read"},
        {{"write", "park.dRk", "--yes"}, "параметр «--yes» относится только к команде restore"},
        {{"restore"}, "команде restore нужен номер записи журнала"},
        {{"restore", "0"}, "номер записи — целое число от 1, а не «0»"},
        {{"restore", "3", "4"}, "команде restore нужен номер записи журнала"},
    };
    // The last argument labels a failure, so every row needs at least one argument; back() on an
    // empty list is undefined.
    for (const auto& c : cases) EXPECT_EQ(parseCommandLine(c.args).error, c.error) << c.args.back();
}

TEST(JournalCommandLine, HelpListsItsOptionsAndWhereTheJournalIs)
{
    // The help is searched in pieces, so its layout and wording may change as long as these pieces
    // stay whole, with no line break inside them.
    const std::string help = commandHelp(Command::JOURNAL);
    for (const char* part : {"--journal ФАЙЛ", "--since ДАТА", "--until ДАТА", "--port N", "--command КОМАНДА",
                             "--meter ТЕКСТ", "--last N", "--csv ФАЙЛ", "--html ФАЙЛ", "--json", "записи порта N",
                             "TAXIPROG_JOURNAL", "taxiprog-cli journal check"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // The parser refuses --device for this command, so help that listed it would send the user
    // into an error.
    EXPECT_EQ(help.find("--device"), std::string::npos);
#ifdef _WIN32
    // The default place differs by system, so a change to either path needs its own branch here,
    // and a build checks only the branch of its own platform.
    EXPECT_NE(help.find("%LOCALAPPDATA%\\taxiprog\\journal.sqlite"), std::string::npos);
#else
    EXPECT_NE(help.find("~/.local/share/taxiprog/journal.sqlite"), std::string::npos);
#endif
}

}  // namespace
}  // namespace taxi::cli
