// Fault switches by name, the command line, and what each fault does to the meter's answers.
#include "sim/fault_switches.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sim/sim_options.h"
#include "sim/simulated_meter.h"

namespace taxi::sim {
namespace {

// The length given to the builder is 8 bytes of frame plus the payload: a read is 8, a date with 3
// bytes is 11 and a tariff with 20 is 28. It travels in one byte, so a payload may have at most
// 247. The password is left empty, which a newly made meter accepts.
Bytes frame(std::uint8_t command, Bytes payload = {})
{
    const RequestFrame f =
        buildRequestFrame(command, static_cast<std::uint8_t>(8 + payload.size()), payload.data(), {});
    return Bytes(f.bytes.begin(), f.bytes.begin() + f.length);
}

// The bytes of a sound reply, its checksum included, add up to a multiple of 256, so 0 means
// intact and anything else means damaged.
unsigned sum(const Bytes& b)
{
    unsigned s = 0;
    for (std::uint8_t x : b) s += x;
    return s % 256;
}

// Sends each request 100 ms after the one before; the answers the meter gives.
std::vector<Transmission> exchange(SimulatedMeter& meter, const std::vector<Bytes>& requests)
{
    // A flat list in which a silent request leaves no gap. With some requests unanswered, a[0] is
    // the first answer given and not necessarily the answer to the first request.
    std::vector<Transmission> answers;
    // The clock is simulated: the first request arrives at 100, the second at 200, and no test has
    // to wait.
    long long now = 0;
    for (const Bytes& r : requests) {
        now += 100;
        for (Transmission& t : meter.receive(r.data(), r.size(), now).answers) answers.push_back(std::move(t));
    }
    return answers;
}

// Joins the pieces in order and ignores their delays, so a split reply can be compared with an
// unsplit one.
Bytes whole(const Transmission& t)
{
    Bytes all;
    for (const Piece& p : t.pieces) all.insert(all.end(), p.bytes.begin(), p.bytes.end());
    return all;
}

TEST(FaultSwitches, EachBendsTheAnswersAsNamed)
{
    const Bytes read = frame(CommandCode::READ_SETTINGS);
    const Bytes date = frame(CommandCode::SET_DATE, {5, 3, 9});
    const Bytes time = frame(CommandCode::SET_TIME, {22, 30});
    // Four amounts of four bytes, high byte first, with the values 1 to 4, then 0x01F4 = 500
    // pulses per kilometre. A stored tariff is recognised by its MOV of 1.
    const Bytes amounts{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0x01, 0xF4};
    const Bytes tariff4 = frame(CommandCode::WRITE_TARIFF_4, amounts);
    // Tariff commands follow one another, so the next code addresses tariff 5, held at index 4.
    // The pair shows that a fault aimed at tariff 4 leaves its neighbour alone.
    const Bytes tariff5 = frame(CommandCode::WRITE_TARIFF_4 + 1, amounts);
    struct Case {
        std::vector<std::string> faults;
        std::vector<Bytes> requests;
        // Gets the answers and the meter as the exchange left it, so a case can check both what
        // was said and what was stored.
        std::function<void(const std::vector<Transmission>&, const SimulatedMeter&)> check;
    };
    const Case cases[] = {
        {{},
         {read},
         [](auto& a, auto&) {
             ASSERT_EQ(a.size(), 1u);
             EXPECT_EQ(whole(a[0]).size(), 279u);
             EXPECT_EQ(a[0].pieces[0].delayMs, 0);
             EXPECT_FALSE(a[0].endless);
         }},
        {{"no-answer"}, {read, read}, [](auto& a, auto&) { EXPECT_TRUE(a.empty()); }},
        {{"answer-after=2"}, {read, read, read, read}, [](auto& a, auto&) { EXPECT_EQ(a.size(), 2u); }},
        {{"silent=0x94", "silent=147"},
         {date, time, read},
         [](auto& a, auto& m) {
             // The switch takes hexadecimal and decimal alike, and giving it twice adds a second
             // silent command. Date and time both go unanswered, so the one answer left is the
             // read's.
             ASSERT_EQ(a.size(), 1u);
             EXPECT_EQ(whole(a[0])[1], ReplyCode::SETTINGS_FOLLOW);
             EXPECT_EQ(m.state.clock.day, 1) << "an unheard date changes nothing";
         }},
        {{"late=800"}, {read}, [](auto& a, auto&) { EXPECT_EQ(a[0].pieces[0].delayMs, 800); }},
        {{"split"},
         {time},
         [](auto& a, auto&) {
             // The first piece goes out at once and the rest 40 ms later. Joined, they are the
             // ordinary reply, so only the timing is disturbed.
             ASSERT_EQ(a[0].pieces.size(), 2u);
             EXPECT_EQ(a[0].pieces[1].delayMs, 40);
             EXPECT_EQ(whole(a[0]), codeReply(ReplyCode::TIME_ACCEPTED));
         }},
        {{"bad-checksum"}, {read}, [](auto& a, auto&) { EXPECT_EQ(sum(whole(a[0])), 1u); }},
        {{"marker-54"},
         {read},
         [](auto& a, auto&) {
             // The marker is changed but the checksum still fits, so a receiver can notice the
             // fault by the marker alone.
             EXPECT_EQ(whole(a[0])[1], 0x54);
             EXPECT_EQ(sum(whole(a[0])), 0u);
         }},
        {{"shift-open"}, {read}, [](auto& a, auto&) { EXPECT_EQ(whole(a[0]), codeReply(ReplyCode::SHIFT_OPEN)); }},
        {{"refuse-date"},
         {date, time},
         [](auto& a, auto& m) {
             // Only the date is refused: the day keeps its initial 1 although 5 was sent, while
             // the time sent next is accepted and sets the hour to 22.
             EXPECT_EQ(whole(a[0]), codeReply(ReplyCode::INVALID_DATA));
             EXPECT_EQ(whole(a[1]), codeReply(ReplyCode::TIME_ACCEPTED));
             EXPECT_EQ(m.state.clock.day, 1);
             EXPECT_EQ(m.state.clock.hour, 22);
         }},
        {{"refuse-time"},
         {time},
         [](auto& a, auto& m) {
             EXPECT_EQ(whole(a[0]), codeReply(ReplyCode::INVALID_DATA));
             EXPECT_EQ(m.state.clock.hour, 0);
         }},
        {{"short-read=202"},
         {read, time},
         [](auto& a, auto&) {
             // The cut reply still adds up to zero, so its length is the only sign that data is
             // missing.
             EXPECT_EQ(whole(a[0]).size(), 202u);
             EXPECT_EQ(sum(whole(a[0])), 0u);
             EXPECT_EQ(whole(a[1]).size(), 3u) << "only the read reply is cut";
         }},
        {{"endless"}, {read}, [](auto& a, auto&) { EXPECT_TRUE(a[0].endless); }},
        {{"trickle"},
         {read},
         [](auto& a, auto&) {
             EXPECT_EQ(a[0].trickleMs, 24);
             EXPECT_EQ(whole(a[0]).size(), 279u);
         }},
        {{"gone-after=1"}, {read, read}, [](auto& a, auto&) { EXPECT_EQ(a.size(), 1u); }},
        {{"keep-tariff=4"},
         {tariff4, tariff5},
         [](auto& a, auto& m) {
             // The kept tariff is numbered from 1 while the array starts at 0, so tariff 4 is
             // index 3. Its write is acknowledged but the old amount stays, a fault that only
             // reading back reveals.
             ASSERT_EQ(a.size(), 2u);
             EXPECT_EQ(whole(a[0]), codeReply(WRITE_ACCEPTED)) << "acknowledged all the same";
             EXPECT_EQ(m.state.block.tariffs[3].MOV, recognisableBlock().tariffs[3].MOV);
             EXPECT_EQ(m.state.block.tariffs[4].MOV, 1);
             EXPECT_EQ(m.state.block.pulsesPerKm, 500) << "only the amounts are kept";
         }},
        // Refused as a wrong access password is: nothing stored, the other commands taken.
        {{"refuse=0x20"},
         {tariff4, tariff5},
         [](auto& a, auto& m) {
             ASSERT_EQ(a.size(), 2u);
             EXPECT_EQ(whole(a[0]), codeReply(ReplyCode::INVALID_DATA));
             EXPECT_EQ(whole(a[1]), codeReply(WRITE_ACCEPTED));
             EXPECT_EQ(m.state.block.tariffs[3].MOV, recognisableBlock().tariffs[3].MOV);
             EXPECT_EQ(m.state.block.tariffs[4].MOV, 1);
             // The one refusal sounds one beep, as a wrong password does, and the accepted write
             // of tariff 5 adds none.
             EXPECT_EQ(m.state.beeps, 1);
         }},
        {{"shift-open-after=1"},
         {tariff4, tariff5},
         [](auto& a, auto& m) {
             // The first request is answered normally. From the second on the meter acts as if a
             // shift were open, so the tariff it carries is not stored.
             EXPECT_EQ(whole(a[0]), codeReply(WRITE_ACCEPTED));
             EXPECT_EQ(whole(a[1]), codeReply(ReplyCode::SHIFT_OPEN));
             EXPECT_EQ(m.state.block.tariffs[4].MOV, recognisableBlock().tariffs[4].MOV) << "nothing taken after";
         }},
        {{"zero-padded"},
         {read},
         [](auto& a, auto&) {
             const Bytes reply = whole(a[0]);
             EXPECT_EQ(sum(reply), 0u);
             // Header line 2, "taxiprog-sim", then zero bytes to its 24th.
             EXPECT_EQ(Bytes(reply.begin() + 26, reply.begin() + 50),
                       Bytes({'t', 'a', 'x', 'i', 'p', 'r', 'o', 'g', '-', 's', 'i', 'm',
                              0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults.empty() ? "none" : c.faults[0]);
        // A new meter for each case, so neither faults nor stored settings carry over from the one
        // before.
        SimulatedMeter meter;
        std::string error;
        for (const std::string& f : c.faults) ASSERT_TRUE(setFault(meter.faults, meter.state, f, error)) << error;
        // The check takes the meter by reference, so it sees the state after the exchange,
        // whichever argument is evaluated first.
        c.check(exchange(meter, c.requests), meter);
    }
}

TEST(FaultSwitches, DeviceGoesAwayAtTheRequestAfterTheLastAnswer)
{
    SimulatedMeter meter;
    std::string error;
    ASSERT_TRUE(setFault(meter.faults, meter.state, "gone-after=1", error));
    const Bytes read = frame(CommandCode::READ_SETTINGS);
    EXPECT_FALSE(meter.receive(read.data(), read.size(), 100).gone);
    // The device is reported gone when the next request arrives, not straight after the last
    // answer, so the first call must not report it yet.
    EXPECT_TRUE(meter.receive(read.data(), read.size(), 200).gone);
}

TEST(FaultSwitches, RefusesWhatItDoesNotKnow)
{
    // Covers an unknown name, a value that is missing, empty, negative or followed by letters, a
    // value given to a switch that takes none, and numbers just outside their range: 256 for a
    // command byte, 1 and 280 for a length of 2 to 279, 0 and 10 for a tariff.
    for (const char* fault :
         {"nonsense", "late", "late=", "late=-1", "late=12ms", "no-answer=1", "silent=256", "silent=0x", "refuse",
          "refuse=256", "short-read=1", "short-read=280", "split=0", "trickle=0", "keep-tariff=0", "keep-tariff=10"}) {
        SCOPED_TRACE(fault);
        SimulatedMeter meter;
        std::string error;
        EXPECT_FALSE(setFault(meter.faults, meter.state, fault, error));
        EXPECT_FALSE(error.empty());
    }
}

// The bounds the help names are the ones the switches take.
TEST(FaultSwitches, TheHelpNamesTheBoundsTaken)
{
    const std::string help = faultHelp();
    // The help text is a template. A placeholder still in it would mean that the bounds were not
    // filled in.
    EXPECT_EQ(help.find("{bounds}"), std::string::npos) << help;
    EXPECT_NE(help.find("до N байт (2.." + std::to_string(READ_REPLY_LENGTH) + ")"), std::string::npos) << help;
    EXPECT_NE(help.find("тарифа N (1.." + std::to_string(TARIFF_COUNT) + ")"), std::string::npos) << help;
}

TEST(SimOptions, PasswordsAreGivenAsTyped)
{
    struct Case {
        const char* digits;
        std::optional<AccessPassword> password;
    };
    // The number of digits counts as well as the value: "007" is 7 with 3 digits, and six zeros
    // differ from an empty password though both have the value 0. Seven digits are one too many.
    const Case cases[] = {{"", AccessPassword{0, 0}},
                          {"007", AccessPassword{7, 3}},
                          {"999999", AccessPassword{999999, 6}},
                          {"000000", AccessPassword{0, 6}},
                          {"1234567", std::nullopt},
                          {"12a", std::nullopt},
                          {"-1", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        const std::optional<AccessPassword> p = passwordFromDigits(c.digits);
        // Stops the test when one side has a password and the other none, so the expected value is
        // not read while empty below.
        ASSERT_EQ(p.has_value(), c.password.has_value());
        if (p) {
            // The extra parentheses keep the commas inside the braces from being taken as
            // separators between the macro's arguments.
            EXPECT_EQ((std::pair{p->value, p->digitCount}), (std::pair{c.password->value, c.password->digitCount}));
        }
    }
}

TEST(SimOptions, CommandLine)
{
    SimOptions o;
    std::string error;
    // Mixes the two ways of giving a value, as the next argument and after "=". An empty next
    // argument is a value, here an empty password, and repeated faults are collected in the order
    // given.
    ASSERT_TRUE(parseSimOptions({"--link", "/tmp/m", "--taximeter-password=007", "--shift-password", "", "--fault",
                                 "late=5", "--fault=no-answer", "--shift-open", "--log", "x.log"},
                                o, error))
        << error;
    EXPECT_EQ(o.linkPath, "/tmp/m");
    EXPECT_EQ(o.taximeterPassword.digitCount, 3);
    EXPECT_EQ(o.shiftPassword.digitCount, 0);
    EXPECT_EQ(o.faults, (std::vector<std::string>{"late=5", "no-answer"}));
    EXPECT_TRUE(o.shiftOpen);
    EXPECT_EQ(o.logFile, "x.log");

    SimulatedMeter meter;
    // Parsing only collects the options; this step turns them into switches and passwords on the
    // meter, and is where an unknown fault or an unreadable file is refused.
    ASSERT_TRUE(prepareMeter(o, meter, error)) << error;
    EXPECT_TRUE(meter.faults.noAnswer);
    EXPECT_EQ(meter.state.taximeterPassword.value, 7u);

    // In turn: an option without its value, an unknown option, a password of 8 digits, and a word
    // that belongs to no option.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--link"}, {"--what"}, {"--admin-password", "12345678"}, {"stray"}}) {
        SimOptions ignored;
        EXPECT_FALSE(parseSimOptions(bad, ignored, error)) << bad[0];
    }
    SimOptions badFault;
    // Put in directly, without the parser, so that the refusal can only come from prepareMeter.
    badFault.faults = {"nonsense"};
    EXPECT_FALSE(prepareMeter(badFault, meter, error));
    SimOptions missingFile;
    missingFile.settingsFile = "/nonexistent/x.dRk";
    EXPECT_FALSE(prepareMeter(missingFile, meter, error));

    SimOptions replay;
    ASSERT_TRUE(parseSimOptions({"--replay", "t.txt", "--link", "/tmp/m", "--log=x.log"}, replay, error)) << error;
    EXPECT_EQ(replay.replayFile, "t.txt");
    // Options that shape the simulated meter clash with a replay, while the link and the log above
    // are accepted with it. The message must name --replay so that the user sees what the option
    // conflicts with.
    for (const char* meterOption : {"--shift-open", "--fault=split", "--taximeter-password=1", "--settings=a.dRk"}) {
        SimOptions both;
        EXPECT_FALSE(parseSimOptions({"--replay", "t.txt", meterOption}, both, error)) << meterOption;
        EXPECT_NE(error.find("--replay"), std::string::npos);
    }
}

// On a terminal every line of the help is under 80 columns and every text starts in its
// column, whatever bytes its letters take: an option's and each further line of it at 30, a
// fault switch's at 22.
TEST(SimOptions, HelpLinesUpOnATerminal)
{
    std::istringstream help(simHelp());
    int listed = 0;
    bool inList = false;
    for (std::string line; std::getline(help, line);) {
        std::vector<std::string> cells;  // one character each
        for (const char c : line) {
            // In UTF-8 the second and later bytes of a character have 10 as their top bits. Such a
            // byte joins the last cell, so a two-byte Cyrillic letter counts as one column. The
            // check for an empty list keeps a stray byte at the start of a line from being added
            // to a cell that does not exist.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || cells.empty())
                cells.emplace_back(1, c);
            else
                cells.back() += c;
        }
        EXPECT_LT(cells.size(), 80u) << line;
        // The list begins at the first line starting with "  --" and ends at a blank line; a later
        // option line starts it again. Lines outside it are held to the width limit only.
        inList = !line.empty() && (inList || line.starts_with("  --"));
        if (!inList) continue;
        ++listed;
        // Option lines, and lines indented by three or more spaces, have their text at 30. The
        // remaining lines of the list are taken as fault switches, with their text at 22.
        const std::size_t column = line.starts_with("  --") || line.starts_with("   ") ? 30 : 22;
        // Stops before the two lookups below, which would read past the end of a shorter line.
        ASSERT_GT(cells.size(), column) << line;
        EXPECT_EQ(cells[column - 1], " ") << line;
        EXPECT_NE(cells[column], " ") << line;
    }
    // Without this the test would pass on a help text in which no list was found and no column was
    // ever checked.
    EXPECT_GT(listed, 0) << "no option list in the help";
}

}  // namespace
}  // namespace taxi::sim
