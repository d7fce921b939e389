// The journal's rules that need no file: where it lives, its times and the dates typed to filter
// it, a block's bytes, the lines an exchange changed, and the meter's text matched in any case.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "data/device_data.h"
#include "journal/journal_location.h"
#include "journal/journal_record.h"
#include "journal/journal_time.h"

namespace {

using namespace taxi;
namespace fs = std::filesystem;

// Runs the journal's pure rules over tables of cases, with the environment, the system and the
// clock offset passed in as arguments, so the results do not hang on the machine's own settings.
// The time tests go from milliseconds to civil fields to text and back, then through a zone that
// changes its clock. The block tests start from sampleBlock, turn it into the journal's bytes and
// lines, and compare such blocks to find what a write changed. The tests share no state and can
// run in any order.
TEST(JournalLocation, EachSystemsRules)
{
    struct Case {
        const char* name;
        JournalEnvironment environment;
        JournalSystem system;
        std::optional<fs::path> path;  // nothing: no place, and a reason
        // True only where the path was built from a system's data folder plus "taxiprog"; a path
        // named outright, or no path, leaves it false.
        bool ownFolder;
    };
    // Relative on purpose: a path named outright is taken as it stands, while a relative
    // XDG_DATA_HOME is passed over in favour of HOME.
    const fs::path chosen = fs::path("chosen") / "j.sqlite";
    const fs::path home = fs::path("/home") / "оператор";
    const Case cases[] = {
        {"TAXIPROG_JOURNAL wins", {chosen, fs::path("/xdg"), home, {}}, JournalSystem::POSIX, chosen, false},
        {"TAXIPROG_JOURNAL on Windows",
         {chosen, {}, {}, fs::path("C:/Users/x/AppData/Local")},
         JournalSystem::WINDOWS,
         chosen,
         false},
        {"XDG_DATA_HOME",
         {{}, fs::path("/xdg"), home, {}},
         JournalSystem::POSIX,
         fs::path("/xdg") / "taxiprog" / "journal.sqlite",
         true},
        {"a relative XDG_DATA_HOME is ignored",
         {{}, fs::path("xdg"), home, {}},
         JournalSystem::POSIX,
         home / ".local" / "share" / "taxiprog" / "journal.sqlite",
         true},
        {"HOME",
         {{}, {}, home, {}},
         JournalSystem::POSIX,
         home / ".local" / "share" / "taxiprog" / "journal.sqlite",
         true},
        {"no HOME", {{}, {}, {}, fs::path("C:/x")}, JournalSystem::POSIX, std::nullopt, false},
        {"LOCALAPPDATA",
         {{}, fs::path("/xdg"), home, fs::path("C:/Users/x/AppData/Local")},
         JournalSystem::WINDOWS,
         fs::path("C:/Users/x/AppData/Local") / "taxiprog" / "journal.sqlite",
         true},
        {"no LOCALAPPDATA", {{}, fs::path("/xdg"), home, {}}, JournalSystem::WINDOWS, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The system is an argument, so the Windows rules are checked on POSIX too, and the other
        // way round.
        const JournalLocation location = journalLocation(c.environment, c.system);
        if (c.path) {
            EXPECT_EQ(location.path, *c.path) << c.name;
            EXPECT_TRUE(location.failure.empty()) << c.name;
        } else {
            EXPECT_TRUE(location.path.empty()) << c.name;
            // Both failing cases still carry the other system's variables, so falling back on one
            // of those would give a path and fail here.
            EXPECT_NE(location.failure.find("не задана переменная"), std::string::npos) << c.name;
        }
        EXPECT_EQ(location.ownFolder, c.ownFolder) << c.name;
    }
}

// The instant -1 makes the division round down: it must land on the last millisecond of 1969,
// where truncating toward zero would stay on 1 January 1970 with a negative remainder. 2000-02-29
// exists because a century year divisible by 400 is a leap year.
TEST(JournalTime, CivilTimesBothWays)
{
    struct Case {
        std::int64_t ms;
        CivilTime time;
        const char* utc;
    };
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 0}, "1970-01-01T00:00:00.000Z"},
        {-1, {1969, 12, 31, 23, 59, 59, 999}, "1969-12-31T23:59:59.999Z"},
        {951782400000, {2000, 2, 29, 0, 0, 0, 0}, "2000-02-29T00:00:00.000Z"},
        {1735913112345, {2025, 1, 3, 14, 5, 12, 345}, "2025-01-03T14:05:12.345Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(civilTimeOf(c.ms), c.time) << c.ms;
        EXPECT_EQ(msOf(c.time), c.ms) << c.utc;
        EXPECT_EQ(utcText(c.ms), c.utc);
    }
    // Offsets are minutes to add to UTC: 14:05:12 plus 180 minutes is 17:05:12, and the text drops
    // the 345 ms.
    const UtcOffsetAt moscow = [](std::int64_t) { return 180; };
    EXPECT_EQ(dateTimeText(localTimeOf(1735913112345, moscow)), "2025-01-03 17:05:12");
    EXPECT_EQ(offsetText(180), "UTC+03:00");
    // The sign applies to hours and minutes together: -330 is -(5 * 60 + 30). Rounding the hours
    // down would give -6 instead.
    EXPECT_EQ(offsetText(-330), "UTC-05:30");
    EXPECT_EQ(offsetText(0), "UTC");
}

TEST(JournalTime, LocalTimesAcrossAClockChange)
{
    // A zone at +2 that goes to +3 at 2025-03-30 01:00 UTC (03:00 local becomes 04:00) and back
    // at 2025-10-26 01:00 UTC (04:00 local becomes 03:00).
    const std::int64_t forward = msOf({2025, 3, 30, 1, 0, 0, 0});
    const std::int64_t back = msOf({2025, 10, 26, 1, 0, 0, 0});
    // The change at back is exclusive, so 03:30 local on 26 October fits two instants: 00:30 UTC
    // with 180 and 01:30 UTC with 120. In March no instant gives 03:30; subtracting the earlier
    // 120 yields 01:30 UTC, which this zone shows as 04:30.
    const UtcOffsetAt zone = [&](std::int64_t utcMs) { return utcMs >= forward && utcMs < back ? 180 : 120; };
    // Winter takes off two hours, 17:00 to 15:00; the July line below takes off three, 12:00 to
    // 09:00.
    EXPECT_EQ(utcMsOfLocal({2025, 1, 3, 17, 0, 0, 0}, zone), msOf({2025, 1, 3, 15, 0, 0, 0}));
    EXPECT_EQ(utcMsOfLocal({2025, 7, 1, 12, 0, 0, 0}, zone), msOf({2025, 7, 1, 9, 0, 0, 0}));
    // 03:30 happens twice in October: the first of them.
    EXPECT_EQ(utcMsOfLocal({2025, 10, 26, 3, 30, 0, 0}, zone), msOf({2025, 10, 26, 0, 30, 0, 0}));
    // 03:30 never happens in March: read by the offset before the change.
    EXPECT_EQ(utcMsOfLocal({2025, 3, 30, 3, 30, 0, 0}, zone), msOf({2025, 3, 30, 1, 30, 0, 0}));
}

TEST(JournalTime, DatesTheOperatorTypes)
{
    struct Case {
        const char* text;
        // Both ends belong to the span, so last is the final millisecond of the day or minute
        // typed. Nothing means the text was refused.
        std::optional<TimeSpan> span;
    };
    const Case cases[] = {
        {"2025-01-03", TimeSpan{{2025, 1, 3, 0, 0, 0, 0}, {2025, 1, 3, 23, 59, 59, 999}}},
        {"2025-01-03 17:05", TimeSpan{{2025, 1, 3, 17, 5, 0, 0}, {2025, 1, 3, 17, 5, 59, 999}}},
        {"2025-01-03T17:05", TimeSpan{{2025, 1, 3, 17, 5, 0, 0}, {2025, 1, 3, 17, 5, 59, 999}}},
        {"2024-02-29", TimeSpan{{2024, 2, 29, 0, 0, 0, 0}, {2024, 2, 29, 23, 59, 59, 999}}},
        {"2025-02-29", std::nullopt},
        {"2025-13-01", std::nullopt},
        {"2025-1-3", std::nullopt},
        {"03.01.2025", std::nullopt},
        {"2025-01-03 24:00", std::nullopt},
        {"2025-01-03 17:05:00", std::nullopt},
        {"2025-01-03 ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<TimeSpan> span = spanOfDateText(c.text);
        // Has to be an ASSERT: if only one side held a value, the lines below would read an empty
        // optional.
        ASSERT_EQ(span.has_value(), c.span.has_value()) << c.text;
        if (span) {
            EXPECT_EQ(span->first, c.span->first) << c.text;
            EXPECT_EQ(span->last, c.span->last) << c.text;
        }
    }
}

// A block with values at the edges, for the tests of keeping and comparing. The header goes in as
// code page 866 bytes, since storeHeaderLine is given the meter's bytes and the journal's lines
// come out in UTF-8.
DeviceData sampleBlock()
{
    DeviceData block{};
    resetDeviceData(block);
    const std::string header = "\x92\x80\x8A\x91\x88 \x8B\x80\x84\x80";  // "ТАКСИ ЛАДА" in code page 866
    storeHeaderLine(block, 0, header.data(), header.size());
    // 1500 is 0x05DC, the four bytes looked for at offset 120 of the kept block. The -5 here and
    // the INT32 limits in the last tariff check that sign and full range survive the round trip.
    block.tariffs[0] = {1500, 30000, 4000, -5};
    block.tariffs[8] = {INT32_MIN, INT32_MAX, 0, 1};
    block.switchOnTimes[0] = 2200;
    block.switchOnTimes[1] = 600;
    block.pulsesPerKm = 6000;
    return block;
}

TEST(JournalBlock, KeepsTheListsLinesAndGivesTheVeryBlockBack)
{
    const DeviceData block = sampleBlock();
    const JournalBlock kept = journalBlock(block);
    EXPECT_EQ(kept.bytes.size(), JOURNAL_BLOCK_BYTES);
    // rfind with position 0 is a "starts with" test, which leaves open what follows the header's
    // text in the line.
    EXPECT_EQ(kept.lines[0].rfind("Клише 1:ТАКСИ ЛАДА", 0), 0u) << kept.lines[0];
    EXPECT_EQ(kept.lines[16], "Импульсов на км: 6000");
    EXPECT_EQ(meterOf(kept), "ТАКСИ ЛАДА");

    const std::optional<DeviceData> back = deviceDataOf(kept);
    ASSERT_TRUE(back);
    // Compares the whole structure, so a field lost on the way shows up even if no line here names
    // it.
    EXPECT_EQ(std::memcmp(&*back, &block, sizeof block), 0);
    // The numbers go most significant byte first, whatever the machine's order.
    EXPECT_EQ(kept.bytes.substr(120, 4), std::string("\x00\x00\x05\xDC", 4));

    JournalBlock cut = kept;
    // One byte short is enough for the block to be refused instead of read in part.
    cut.bytes.pop_back();
    EXPECT_FALSE(deviceDataOf(cut));
    EXPECT_EQ(splitLines(joinedLines(kept)), kept.lines);
    // The line count must match exactly: one line more is refused here, and one less just below,
    // where the text is cut at its last line break.
    EXPECT_FALSE(splitLines(joinedLines(kept) + "\nлишняя"));
    EXPECT_FALSE(splitLines(joinedLines(kept).substr(0, joinedLines(kept).rfind('\n'))));
}

TEST(JournalBlock, LinesAWriteChanged)
{
    DeviceData before = sampleBlock();
    DeviceData sent = before;
    sent.tariffs[0].MOV = 1700;  // line 6
    sent.pulsesPerKm = 6100;     // line 17
    DeviceData readBack = sent;
    readBack.pulsesPerKm = 6000;  // the meter kept its pulse count

    RecordStart start;
    start.command = RecordCommand::WRITE;
    start.blockSent = journalBlock(sent);
    start.blockBefore = journalBlock(before);

    struct Case {
        const char* name;
        RecordEnd end;
        // Line numbers count from 1, hence the minus one when they index the block's lines below;
        // confirmed runs parallel to this list.
        std::vector<int> lines;
        std::vector<bool> confirmed;
    };
    RecordEnd readEnd;
    readEnd.linesWritten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    readEnd.blockRead = journalBlock(readBack);
    // Without blockRead the comparison falls back on the block sent, limited to the lines reached,
    // so 6 and 17 both count as changed.
    RecordEnd acknowledged;
    acknowledged.linesWritten = readEnd.linesWritten;
    RecordEnd partial;
    partial.linesWritten = {1, 2, 3, 4, 5};
    partial.linesUnconfirmed = {6};
    const Case cases[] = {
        {"against the read-back", readEnd, {6}, {true}},
        {"against what the meter acknowledged", acknowledged, {6, 17}, {true, true}},
        {"a partial write: only the lines it reached", partial, {6}, {false}},
    };
    for (const Case& c : cases) {
        const std::vector<LineChange> changes = lineChanges(start, c.end);
        // Stops the test on a wrong count, because the loop indexes the expected lists by the
        // position in changes.
        ASSERT_EQ(changes.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].line, c.lines[i]) << c.name;
            EXPECT_EQ(changes[i].confirmed, c.confirmed[i]) << c.name;
            EXPECT_EQ(changes[i].before, start.blockBefore->lines[static_cast<std::size_t>(c.lines[i] - 1)]) << c.name;
        }
    }
    RecordStart unknownBefore = start;
    // With no block before there is nothing to compare with, so the result is empty, not a list of
    // all the lines sent.
    unknownBefore.blockBefore.reset();
    EXPECT_TRUE(lineChanges(unknownBefore, acknowledged).empty());
}

// Case has to be folded by character, not by byte: in UTF-8 "Р" is D0 A0 but "р" is D1 80, and "Ё"
// lies outside the run from "А" to "Я". An empty search text matches any meter.
TEST(JournalBlock, MeterMatchedInEitherCase)
{
    EXPECT_TRUE(meterHolds("ТАКСИ Ёлка Taxi", "такси"));
    EXPECT_TRUE(meterHolds("ТАКСИ Ёлка Taxi", "ёЛКА"));
    EXPECT_TRUE(meterHolds("ТАКСИ Ёлка Taxi", "TAXI"));
    EXPECT_TRUE(meterHolds("Парк Яр", "ПАРК ЯР"));
    EXPECT_FALSE(meterHolds("ТАКСИ", "такса"));
    EXPECT_TRUE(meterHolds("что угодно", ""));
}

}  // namespace
