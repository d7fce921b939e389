// taxiprog-cli itself against taxiprog-sim on a pty: each command, each ending the window
// program has, the simulator's faults, and every usage mistake stopped before the line.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "data/device_data.h"
#include "files/ini_profile.h"
#include "data/code_pages.h"
#include "files/settings_file.h"
#include "meter_runs.h"
#include "terminal_run.h"
#include "sim/meter_model.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace taxi::test {
namespace {

// The settings file of a block, as the program writes it.
std::string settingsFile(const DeviceData& block)
{
    // The profile starts empty, so the text holds just what writeSettingsToProfile puts into it.
    // Tests compare a file saved by the program with this text as a whole, so the order of
    // sections and keys and the line ends are checked along with the values.
    IniProfile profile;
    writeSettingsToProfile(block, profile);
    return serializeIniProfile(profile);
}

// The simulator's own block, and the same with tariff 4's MOV 41.00 made 41.22.
const std::string SIM_BLOCK_FILE = settingsFile(sim::recognisableBlock());
// The lambda runs once, while the namespace's constants are initialised and before a test body
// starts. It alters a single field of the block, and the expectations below depend on that: a
// comparison with the simulator's block must report exactly one differing line, number 09. A
// second altered field would break those counts.
const std::string CHANGED_FILE = [] {
    DeviceData block = sim::recognisableBlock();
    // Tariffs are indexed from 0, so index 3 is tariff 4, the [RATES4] section of the file.
    // Amounts are held in hundredths: 4122 is listed as 41р22к, and the simulator's own 4100 as
    // 41р00к.
    block.tariffs[3].MOV = 4122;
    return settingsFile(block);
}();

// Has the signature of a case's prepare step, so the tables pass it by name. The file differs from
// what a fresh simulator holds, which lets a write be told from no write.
void withFile(const TemporaryFolder& folder) { folder.write("park.dRk", CHANGED_FILE); }

// The check functions receive the simulator as a pointer, and a null one gives an empty list here,
// so a comparison of commands then fails on its contents instead of dereferencing null.
std::vector<std::uint8_t> commandsOf(const testing::SimMeter* sim)
{
    return sim ? sim->commands() : std::vector<std::uint8_t>{};
}

// clang-format off
const std::vector<std::uint8_t> WRITE_COMMANDS{
    0x62, 0x63, 0x64, 0x65, 0x66,              // header lines 1..5
    0x67, 0x68, 0x69,                          // tariffs 1..3
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25,        // tariffs 4..9
};
// clang-format on

// A read's line trace: the device opened, the request with its password masked, the reply in
// one or more runs that make up the whole reply, the close; every line stamped to the millisecond.
void expectReadTrace(const std::string& trace)
{
    // The one capture group keeps what follows the timestamp, so the events can be compared as
    // fixed text while the time itself is checked for its form alone. Being static, the expression
    // is compiled once.
    static const std::regex stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (.*)$)");
    std::vector<std::string> events;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        // An ASSERT leaves this helper, not the test that called it, which is why the helper
        // returns void. The offending line is printed with the failure.
        ASSERT_TRUE(std::regex_match(line, match, stamped)) << line;
        events.push_back(match[1]);
    }
    // Four is the least a good trace can have: open, sent, one received run and close. The check
    // must come before the lines below, which index events[1] and take the front and the back.
    ASSERT_GE(events.size(), 4u) << trace;
    EXPECT_TRUE(events.front().starts_with("open ")) << trace;
    // The first byte, 08, equals the number of bytes in the request, and 70 is the read command.
    // Four password bytes are masked, and so is the last byte, while the digit count stays
    // readable: 06 for the password 123456 that this case uses.
    EXPECT_EQ(events[1], "sent 08 70 ** ** ** ** 06 **");
    EXPECT_EQ(events.back(), "close");
    std::string reply;
    // Starts after "open" and "sent" and stops one short of the end, where "close" stands. What
    // lies between must consist of received runs, however the line happened to split the reply.
    for (std::size_t i = 2; i + 1 < events.size(); ++i) {
        ASSERT_TRUE(events[i].starts_with("received ")) << events[i];
        // Nine characters are cut off, the length of "received " with its blank. A blank is put
        // between runs but not before the first, so a reply that came in three pieces gives the
        // same text as one that came whole.
        reply += (reply.empty() ? "" : " ") + events[i].substr(9);
    }
    // Each byte takes two hex digits and a blank, except that the last has no blank after it: 279
    // * 3 - 1 = 836 characters. A lost or doubled byte at the join of two runs would change this
    // length.
    EXPECT_EQ(reply.size(), 279u * 3 - 1) << "the whole read reply, 279 bytes";
    // Character 3 is where the second byte begins, after two digits and a blank. A read sent as 70
    // is answered with 71 in that place.
    EXPECT_EQ(reply.substr(3, 2), "71");
}

// Exit codes separate the endings throughout the tables: 1 for a meter or file that differs, 2 for
// bad usage, 3 for a port that does not open or goes away, 4 for no usable answer, 5 for a
// refusal, 6 for a cancelled exchange. A read that gets no usable reply is tried ten times, hence
// 10 frames, while a read answered at the first request takes 1.
TEST(CliAgainstTheMeter, ReadSavesTheMetersBlockOrSaysWhyNot)
{
    // Shared by the reads that end badly: not even an empty output file may be left, since a later
    // command could take it for a saved block.
    const auto noFile = [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
        EXPECT_FALSE(std::filesystem::exists(f.file("out.dRk")));
    };
    runAll({
        {.name = "a new file",
         .sim = {"--taximeter-password", "007"},
         .args = {"read", "-o", "out.dRk"},
         .env = {{"TAXIPROG_PASSWORD", "007"}},
         .errHas = {"Считано из таксометра в файл «out.dRk»"},
         .frames = 1,
         .check = [](const TemporaryFolder& f, const CliResult&,
                     const testing::SimMeter*) { EXPECT_EQ(f.read("out.dRk"), SIM_BLOCK_FILE); }},
        {.name = "a file updated in place",
         .sim = {},
         .args = {"read", "--output=out.dRk", "--password-file", "pass.txt"},
         .env = {},
         .frames = 1,
         .prepare =
             [](const TemporaryFolder& f) {
                 // A line end and nothing else gives a password of no digits, which is what a
                 // simulator started without a password accepts. The program must take this as a
                 // given password and not as a missing one.
                 f.write("pass.txt", "\n");
                 // The file already there has a comment, a section the program does not know and a
                 // tariff section holding one stale key. The read has to merge into it: replace
                 // MOV, add the keys that are missing, and leave the rest where it stood.
                 f.write("out.dRk", "; kept\r\n[OTHER]\r\nKEY=1\r\n[RATES4]\r\nMOV=1\r\n");
             },
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 // A prefix is compared, because the keys and sections added by the read follow
                 // it. The prefix proves that the comment and [OTHER] kept their places and that
                 // MOV=1 became MOV=4100 in its own line and was not appended a second time.
                 const std::string text = f.read("out.dRk");
                 EXPECT_TRUE(text.starts_with("; kept\r\n[OTHER]\r\nKEY=1\r\n[RATES4]\r\nMOV=4100\r\n")) << text;
             }},
        {.name = "the digit count is the password's too",
         .sim = {"--taximeter-password", "007"},
         .args = {"read", "-o", "out.dRk"},
         .env = {{"TAXIPROG_PASSWORD", "7"}},
         .exitCode = 5,
         .errHas = {"Неверный пароль доступа"},
         .frames = 1,
         .check = noFile},
        // No wrong password: the operator would try others on a meter that beeps at each.
        {.name = "shift open",
         .sim = {"--shift-open"},
         .args = {"read", "-o", "out.dRk", "--json"},
         .exitCode = 5,
         .errHas = {"Смена не закрыта\nПрограммирование запрещено"},
         .outHas = {"\"result\":\"refused\"", "\"reason\":\"смена не закрыта\""},
         .check =
             [&](const TemporaryFolder& f, const CliResult& r, const testing::SimMeter* sim) {
                 noFile(f, r, sim);
                 // A refusal because of the open shift must not be explained as a wrong password,
                 // though both end with exit code 5.
                 EXPECT_EQ(r.err.find("Неверный пароль"), std::string::npos) << r.err;
             }},
        {.name = "no answer",
         .sim = {"--fault", "no-answer"},
         .args = {"read", "-o", "out.dRk", "--json"},
         .exitCode = 4,
         .errHas = {": Нет ответа от таксометра\n"},
         .outHas = {"{\"command\":\"read\",\"result\":\"no-answer\",\"message\":\"Нет ответа от таксометра\""},
         .frames = 10,
         .check =
             [&](const TemporaryFolder& f, const CliResult& r, const testing::SimMeter* sim) {
                 noFile(f, r, sim);
                 EXPECT_EQ(r.out.find("\"reason\""), std::string::npos) << "silence is no garbled answer";
             }},
        {.name = "a cut reply is asked for again, and never becomes a block",
         .sim = {"--fault", "short-read=250"},
         .args = {"read", "-o", "out.dRk", "--json"},
         .exitCode = 4,
         .errHas = {"Нет ответа от таксометра\nОтветы искажены: ответ на чтение обрезан"},
         .outHas = {"\"result\":\"no-answer\"", "\"reason\":\"Ответы искажены: ответ на чтение обрезан\""},
         .frames = 10,
         .check = noFile},
        // Answers every time, but none that holds: told apart from silence.
        {.name = "a bad checksum every time",
         .sim = {"--fault", "bad-checksum"},
         .args = {"read", "--json"},
         .exitCode = 4,
         .errHas = {"Нет ответа от таксометра\nОтветы искажены: контрольная сумма не сходится"},
         .outHas = {"\"reason\":\"Ответы искажены: контрольная сумма не сходится\""},
         .frames = 10},
        {.name = "the 0x54 marker every time",
         .sim = {"--fault", "marker-54"},
         .args = {"read", "--json"},
         .exitCode = 4,
         .outHas = {"\"reason\":\"Ответы искажены: метка 0x54 вместо кода\""},
         .frames = 10},
        {.name = "an endless stream",
         .sim = {"--fault", "endless"},
         .args = {"read", "--json"},
         .exitCode = 4,
         .outHas = {"\"reason\":\"Ответы искажены: поток байтов без конца\""},
         .frames = 10},
        {.name = "two bytes that add up to 0 are noise, not a reply",
         .sim = {"--fault", "short-read=2"},
         .args = {"read", "--json"},
         .exitCode = 4,
         .outHas = {"\"reason\":\"Ответы искажены: короче трех байт\""},
         .frames = 10},
        {.name = "without -o the lines",
         .sim = {},
         .args = {"read"},
         .outHas = {"02.     Клише 2:taxiprog-sim", "14. Тариф 9:   91р00к,   92р00к,   93р00к,   94р00к"}},
        {.name = "traced for support",
         .sim = {"--taximeter-password", "123456"},
         .args = {"read"},
         .env = {{"TAXIPROG_PASSWORD", "123456"}, {"TAXIPROG_TRACE", "трасса линии.txt"}},
         .frames = 1,
         .check = [](const TemporaryFolder& f, const CliResult&,
                     const testing::SimMeter*) { expectReadTrace(f.read("трасса линии.txt")); }},
    });
}

TEST(CliAgainstTheMeter, WriteReadsBackAndNamesWhatTheMeterDidNotTake)
{
    runAll({
        {.name = "held as written",
         .sim = {},
         .args = {"write", "park.dRk"},
         .errHas = {"taxiprog-cli: COM1 ({pty}): Данные успешно записаны в таксометре\n"
                    "taxiprog-cli: COM1 ({pty}): Проверено: таксометр держит записанное\n"},
         .prepare = withFile,
         .check =
             [](const TemporaryFolder&, const CliResult& r, const testing::SimMeter* sim) {
                 // The meter read first, for the journal's "before", then written and read back.
                 std::vector<std::uint8_t> expected{0x70};
                 // The whole sequence is compared, 1 + 14 + 1 = 16 commands, so a request that is
                 // repeated, skipped or sent out of order fails the case. The journal's read has
                 // to come first, because after the write the old block can no longer be read.
                 expected.insert(expected.end(), WRITE_COMMANDS.begin(), WRITE_COMMANDS.end());
                 expected.push_back(0x70);
                 EXPECT_EQ(commandsOf(sim), expected);
                 // Without --json the outcome is reported on standard error. Standard output
                 // carries results such as differing lines, and here there are none.
                 EXPECT_EQ(r.out, "");
             }},
        // The write's own endings, without the read before it (whose endings have their own
        // cases, with the journal's records, in cli_records_test.cpp).
        {.name = "a tariff kept",
         .sim = {"--fault", "keep-tariff=4"},
         .args = {"write", "--no-backup", "park.dRk"},
         .exitCode = 1,
         .errHas = {"После записи таксометр отличается от файла (различных строк: 1)"},
         .outHas = {"Строка 09 различается:\n"
                    "  таксометр: 09. Тариф 4:   41р00к,   42р00к,   43р00к,   44р00к\n"
                    "  файл:      09. Тариф 4:   41р22к,   42р00к,   43р00к,   44р00к\n"},
         .prepare = withFile},
        {.name = "a tariff kept, in JSON",
         .sim = {"--fault", "keep-tariff=4"},
         .args = {"write", "--no-backup", "park.dRk", "--json", "--quiet"},
         .exitCode = 1,
         .errHas = {"Строка 09 различается"},
         .outHas = {"\"result\":\"different\"",
                    "\"differences\":[{\"line\":9,\"meter\":\"09. Тариф 4:   41р00к,   42р00к,   43р00к,   44р00к\","
                    "\"file\":\"09. Тариф 4:   41р22к,   42р00к,   43р00к,   44р00к\"}],\"block\":{"},
         .prepare = withFile},
        {.name = "tariff 1 never answered",
         .sim = {"--fault", "silent=0x67"},
         .args = {"write", "--no-backup", "park.dRk"},
         .exitCode = 1,
         .errHas = {"Клише записаны в таксометре\nТарифы таксометр не принял"},
         .outHas = {"Строка 09 различается"},
         .frames = 5 + 9 + 1,
         .prepare = withFile},
        {.name = "tariff 1 never answered, not read back",
         .sim = {"--fault", "silent=0x67"},
         .args = {"write", "--no-backup", "park.dRk", "--no-verify"},
         .exitCode = 4,
         .errHas = {"Тарифы таксометр не принял"},
         .frames = 5 + 9,
         .prepare = withFile},
        {.name = "shift open",
         .sim = {"--shift-open"},
         .args = {"write", "--no-backup", "park.dRk"},
         .exitCode = 5,
         .errHas = {"Смена не закрыта\nПрограммирование запрещено"},
         .frames = 1,
         .prepare = withFile},
        {.name = "no answer",
         .sim = {"--fault", "no-answer"},
         .args = {"write", "--no-backup", "park.dRk"},
         .exitCode = 4,
         .errHas = {"Нет ответа от таксометра"},
         .frames = 10,
         .prepare = withFile},
        {.name = "tariff 6 never answered",
         .sim = {"--fault", "silent=0x22"},
         .args = {"write", "--no-backup", "park.dRk", "--json"},
         .exitCode = 4,
         .errHas = {": Нет ответа от таксометра\n", ": Таксометр записан частично\n",
                    ": Таксометр принял строки: 1–10, 15–17\n"},
         .outHas = {"\"result\":\"no-answer\",\"message\":\"Таксометр записан частично\"",
                    "\"written\":[1,2,3,4,5,6,7,8,9,10,15,16,17],\"unconfirmed\":[]"},
         .frames = 5 + 5 + 10,
         .prepare = withFile},
        {.name = "the shift opened at header line 4",
         .sim = {"--fault", "shift-open-after=3"},
         .args = {"write", "--no-backup", "park.dRk", "--json"},
         .exitCode = 5,
         .errHas = {": Смена не закрыта\nПрограммирование запрещено\n", ": Таксометр записан частично\n",
                    ": Таксометр принял строки: 1–3\n"},
         .outHas = {"\"result\":\"refused\"", "\"written\":[1,2,3]"},
         .frames = 4,
         .prepare = withFile},
        {.name = "refused at header line 4",
         .sim = {"--fault", "refuse=0x65"},
         .args = {"write", "--no-backup", "park.dRk", "--json"},
         .exitCode = 5,
         .errHas = {": Таксометр отказал\nВероятная причина — неверный пароль доступа\n",
                    ": Таксометр записан частично\n", ": Таксометр принял строки: 1–3\n"},
         .outHas = {"\"result\":\"refused\"", "\"written\":[1,2,3],\"unconfirmed\":[]"},
         .frames = 4,
         .prepare = withFile},
        // The device gone (the pty closed as each request arrives): ended at once, the request
        // that went out before it named as unconfirmed, and no retries into the dead port.
        {.name = "the device gone at the first request",
         .sim = {"--fault", "gone-after=0"},
         .args = {"write", "--no-backup", "park.dRk", "--json"},
         .exitCode = 3,
         .errHas = {": Порт COM1 ({pty}) пропал\nInput/output error\n"},
         .outHas = {"\"result\":\"port-closed\"", "\"reason\":\"Input/output error\"",
                    "\"written\":[],\"unconfirmed\":[1]"},
         .frames = 1,
         .prepare = withFile},
        {.name = "the device gone at a middle request",
         .sim = {"--fault", "gone-after=7"},
         .args = {"write", "--no-backup", "park.dRk", "--json"},
         .exitCode = 3,
         .errHas = {": Порт COM1 ({pty}) пропал\nInput/output error\n", ": Таксометр записан частично\n",
                    ": Таксометр принял строки: 1–7, 15–17; не подтверждена: 8\n"},
         .outHas = {"\"written\":[1,2,3,4,5,6,7,15,16,17],\"unconfirmed\":[8]"},
         .frames = 8,
         .prepare = withFile},
        {.name = "the device gone at the last request",
         .sim = {"--fault", "gone-after=13"},
         .args = {"write", "--no-backup", "park.dRk"},
         .exitCode = 3,
         .errHas = {": Таксометр принял строки: 1–13, 15–17; не подтверждена: 14\n"},
         .frames = 14,
         .prepare = withFile},
        {.name = "no line taken",
         .sim = {"--fault", "no-answer"},
         .args = {"write", "--no-backup", "park.dRk", "--json"},
         .exitCode = 4,
         .outHas = {"\"message\":\"Нет ответа от таксометра\"", "\"written\":[]"},
         .frames = 10,
         .prepare = withFile,
         .check = [](const TemporaryFolder&, const CliResult& r,
                     const testing::SimMeter*) { EXPECT_EQ(r.err.find("частично"), std::string::npos); }},
        // The meter refuses the first line and stores nothing: nothing may read as done.
        {.name = "a wrong access password",
         .sim = {"--taximeter-password", "1"},
         .args = {"write", "--no-backup", "park.dRk"},
         .exitCode = 5,
         .errHas = {": Таксометр отказал\nВероятная причина — неверный пароль доступа\n"},
         .frames = 1,
         .prepare = withFile,
         .check = [](const TemporaryFolder&, const CliResult& r,
                     const testing::SimMeter*) { EXPECT_EQ(r.err.find("успешно"), std::string::npos) << r.err; }},
        {.name = "a wrong access password, not read back",
         .sim = {"--taximeter-password", "1"},
         .args = {"write", "--no-backup", "park.dRk", "--no-verify", "--json"},
         .exitCode = 5,
         .outHas = {"\"result\":\"refused\"", "\"reason\":\"таксометр отказал, вероятно, неверный пароль доступа\""},
         .frames = 1,
         .prepare = withFile},
        // The success line comes only with the read-back's verdict, so a log searched for it
        // counts no meter whose read-back failed.
        {.name = "a read-back that finds no meter",
         .sim = {"--fault", "silent=0x70"},
         .args = {"write", "--no-backup", "park.dRk"},
         .exitCode = 4,
         .errHas = {": Нет ответа от таксометра\n"},
         .frames = 14 + 10,
         .prepare = withFile,
         .check = [](const TemporaryFolder&, const CliResult& r,
                     const testing::SimMeter*) { EXPECT_EQ(r.err.find("успешно"), std::string::npos) << r.err; }},
    });
}

// Covers the commands that compare or print blocks. Two sources are equal when their listed lines
// are equal, and a difference is an ending of its own, exit code 1, for verify and for diff alike.
// The diff and show cases work from files alone. The changed amount serves as the marker: 41р00к
// comes from the simulator's block and 41р22к from the altered file.
TEST(CliAgainstTheMeter, VerifyDiffAndShowCompareByListLine)
{
    runAll({
        {.name = "verify: the same",
         .sim = {},
         .args = {"verify", "park.dRk"},
         .errHas = {"Таксометр совпадает с файлом"},
         .prepare = [](const TemporaryFolder& f) { f.write("park.dRk", SIM_BLOCK_FILE); }},
        {.name = "verify: a meter padding its header lines with zero bytes, against the file read from it",
         .sim = {"--fault", "zero-padded"},
         .args = {"read", "-o", "meter.dRk"},
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 // The line end must follow the text directly. Zero bytes kept from the meter's
                 // padding would stand between them, and then this search would fail.
                 EXPECT_NE(f.read("meter.dRk").find("mask2=!taxiprog-sim\r\n"), std::string::npos);
                 // The case's own command is the read. The verify is a second process in the same
                 // folder, with the same port settings and against the simulator that is still
                 // running, so it compares the saved file with the meter it came from.
                 CliProcess verify(f.path(), {"verify", "meter.dRk"}, EMPTY_PASSWORD);
                 const CliResult r = verify.wait();
                 EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
                 EXPECT_NE(r.err.find("Таксометр совпадает с файлом"), std::string::npos) << r.err;
             }},
        {.name = "verify: one line differs",
         .sim = {},
         .args = {"verify", "park.dRk"},
         .exitCode = 1,
         .errHas = {"Таксометр отличается от файла (различных строк: 1)"},
         .outHas = {"  файл:      09. Тариф 4:   41р22к"},
         .prepare = withFile},
        {.name = "diff",
         .sim = {"none"},
         .args = {"diff", "a.dRk", "b.dRk"},
         .exitCode = 1,
         .outHas = {"Строка 09 различается:\n  a.dRk: 09. Тариф 4:   41р00к", "  b.dRk: 09. Тариф 4:   41р22к"},
         .prepare =
             [](const TemporaryFolder& f) {
                 // The order of the arguments decides the order of the report: a.dRk holds 41.00
                 // and must be shown first, then b.dRk with 41.22.
                 f.write("a.dRk", SIM_BLOCK_FILE);
                 f.write("b.dRk", CHANGED_FILE);
             }},
        {.name = "diff: the same",
         .sim = {"none"},
         .args = {"diff", "a.dRk", "a.dRk", "--json"},
         .outHas = {"{\"command\":\"diff\",\"result\":\"ok\",\"message\":\"Файлы совпадают\",\"differences\":[]}\n"},
         .prepare = [](const TemporaryFolder& f) { f.write("a.dRk", SIM_BLOCK_FILE); }},
        {.name = "show",
         .sim = {"none"},
         .args = {"show", "park.dRk"},
         .outHas = {"01.     Клише 1:ИМИТАТОР ТАКСОМЕТРА", "09. Тариф 4:   41р22к", "17.    Импульсов на км: 1000\n"},
         .prepare = withFile},
        {.name = "show --json",
         .sim = {"none"},
         .args = {"show", "park.dRk", "--json"},
         .outHas = {"\"block\":{\"headerLines\":[\"ИМИТАТОР ТАКСОМЕТРА\",\"taxiprog-sim\"",
                    "{\"MOV\":4122,\"STOP\":4200,\"SET\":4300,\"ABON\":4400}"},
         .prepare = withFile},
    });
}

// Setting the clock takes two requests, and a refusal of the first ends the command, which is why
// the refused cases count 1 frame. The password cases read the new password from a file, and the
// access password used to reach the meter is a separate thing that comes from the environment.
TEST(CliAgainstTheMeter, ClockPasswordsAndTheLinkTest)
{
    runAll({
        {.name = "clock",
         .sim = {},
         .args = {"clock"},
         .errHas = {"Дата и время установлены"},
         .check =
             [](const TemporaryFolder&, const CliResult&, const testing::SimMeter* sim) {
                 const auto frames = sim->frames();
                 // Fatal, because the lines below index both frames.
                 ASSERT_EQ(frames.size(), 2u);
                 // Byte 0 is the length, so the command is byte 1. The order matters: 0x94, which
                 // carries the year, goes out before 0x93.
                 EXPECT_EQ(frames[0].bytes[1], 0x94);
                 EXPECT_EQ(frames[1].bytes[1], 0x93);
                 const std::time_t now = std::time(nullptr);
                 // tm_year counts from 1900, so the remainder gives the last two digits of the
                 // year: for 2031 it is 131, and 131 % 100 = 31. The year is taken from local
                 // time.
                 EXPECT_EQ(frames[0].bytes[9], std::localtime(&now)->tm_year % 100) << "a two-digit year";
             }},
        {.name = "clock refused",
         .sim = {"--fault", "refuse-date"},
         .args = {"clock"},
         .exitCode = 5,
         .errHas = {"Неверные данные\ntaxiprog-cli: COM1 ({pty}): Не получилось"},
         .frames = 1},
        {.name = "the taximeter password, then a read with it",
         .sim = {},
         .args = {"password", "taximeter", "--new-password-file", "new.txt"},
         .errHas = {"Пароль таксометра установлен"},
         .prepare = [](const TemporaryFolder& f) { f.write("new.txt", "0042\n"); },
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter* sim) {
                 const auto frames = sim->frames();
                 ASSERT_EQ(frames.size(), 1u);
                 // text() gives each byte as two hex digits and a blank, so byte 7 begins at
                 // character 21, and five bytes without the last blank take 14 characters. They
                 // are the four masked bytes of the new password and its digit count, 04. The
                 // count shows that the leading zeros of 0042 were sent as digits and not dropped.
                 EXPECT_EQ(frames[0].text().substr(7 * 3, 5 * 3 - 1), "** ** ** ** 04") << "four digits, masked";
                 // A second process, run while the simulator is still up, has to give the new
                 // password as its access password. It is written 0042 again, since the number of
                 // digits is part of the password.
                 CliProcess again(f.path(), {"read"}, {{"TAXIPROG_PASSWORD", "0042"}});
                 EXPECT_EQ(again.wait().exitCode, 0) << "the meter takes the new password";
             }},
        {.name = "clock, a wrong access password",
         .sim = {"--taximeter-password", "1"},
         .args = {"clock"},
         .exitCode = 5,
         .errHas = {"Неверные данные\ntaxiprog-cli: COM1 ({pty}): Не получилось"},
         .frames = 1},
        {.name = "the admin password, shift open",
         .sim = {"--shift-open"},
         .args = {"password", "admin", "--new-password-file", "new.txt"},
         .exitCode = 5,
         .errHas = {"Смена не закрыта"},
         .prepare = [](const TemporaryFolder& f) { f.write("new.txt", "1"); }},
    });
}

// A wrong access password: the meter refuses the new password and keeps the old one, which still
// opens it; nothing says the password was set.
TEST(CliAgainstTheMeter, APasswordRefusedForAWrongAccessPasswordIsNotSet)
{
    // The meter's password is 1 and the command offers 2, so the one request is refused and not
    // repeated. The old password must go on working afterwards, which a look at the message alone
    // could not show.
    std::vector<MeterCase> cases;
    // The three kinds of password must end in the same way, so one case is made for each and the
    // kind goes into both the arguments and the case's name.
    for (const char* kind : {"taximeter", "shift", "admin"})
        cases.push_back({.name = kind,
                         .sim = {"--taximeter-password", "1"},
                         .args = {"password", kind, "--new-password-file", "new.txt", "--json"},
                         .env = {{"TAXIPROG_PASSWORD", "2"}},
                         .exitCode = 5,
                         .errHas = {": Таксометр отказал\nВероятная причина — неверный пароль доступа\n"},
                         .outHas = {"\"result\":\"refused\""},
                         .frames = 1,
                         .prepare = [](const TemporaryFolder& f) { f.write("new.txt", "77\n"); },
                         .check =
                             [](const TemporaryFolder& f, const CliResult& r, const testing::SimMeter*) {
                                 // Searches for the stem of the success message, so the message
                                 // for each of the three kinds would be caught.
                                 EXPECT_EQ(r.err.find("установлен"), std::string::npos) << r.err;
                                 CliProcess again(f.path(), {"read"}, {{"TAXIPROG_PASSWORD", "1"}});
                                 EXPECT_EQ(again.wait().exitCode, 0) << "the old password still opens the meter";
                             }});
    runAll(cases);
}

// Two cycles with an answering meter take 4 frames, two for each cycle. One silent meter out of
// one cycle gives exit code 4, the same as a read without an answer, and the JSON lists a true or
// false value for each cycle.
TEST(CliAgainstTheMeter, TheLinkTest)
{
    runAll({
        {.name = "link test",
         .sim = {},
         .args = {"test", "--cycles", "2"},
         .errHas = {"Таксометр ответил в 2 циклах из 2"},
         .outHas = {"Цикл 1: Таксометр нашелся!\nЦикл 2: Таксометр нашелся!\n"},
         .frames = 4},
        {.name = "link test, no meter",
         .sim = {"--fault", "no-answer"},
         .args = {"test", "--cycles", "1", "--json"},
         .exitCode = 4,
         .errHas = {"Цикл 1: Не отвечает :-(", "Таксометр ответил в 0 циклах из 1"},
         .outHas = {"\"result\":\"no-answer\"", "\"cycles\":[false]"}},
    });
}

// A port can be chosen by number, through the [PORTS] section of the settings file, or by device
// name. A full listing reports a port that does not open as a fact in its table, while a read
// through such a port ends with exit code 3 and sends no frame.
TEST(CliAgainstTheMeter, PortsByTheWindowProgramsRulesAndPortsThatDoNotOpen)
{
    // Makes a prepare step for a given COM1. The text is captured by value because the step runs
    // after this lambda has returned, when a reference to its argument would no longer be valid.
    // COM2 names a path in the case's folder that none of these cases creates, so opening it
    // fails.
    const auto portsFile = [](const std::string& com1) {
        return [com1](const TemporaryFolder& f) {
            f.write("dRk.cfG", "[PORTS]\r\nCOM1=" + com1 + "\r\nCOM2=" + f.file("absent") + "\r\n");
        };
    };
    // In the case with --device the settings point COM1 at /nowhere, so a read that succeeds
    // proves that the named device was used in place of the numbered port.
    runAll({
        {.name = "ports",
         .sim = {},
         .args = {"ports", "--json"},
         .errHas = {"1  COM1  /dev/pts/", "  открывается\n2  COM2  ", "absent  не открывается: нет такого устройства"},
         .outHas = {"\"opens\":true,\"reason\":\"\"},{\"port\":2,\"device\":",
                    "\"opens\":false,\"reason\":\"нет такого устройства\"}"},
         .prepare = portsFile("{pty}")},
        {.name = "a port that names no device",
         .sim = {},
         .args = {"read", "--port", "2"},
         .exitCode = 3,
         .errHas = {"taxiprog-cli: COM2 (", "absent): Порт не открывается :-(\ntaxiprog-cli: COM2 (",
                    "absent): нет такого устройства\n"},
         .frames = 0,
         .prepare = portsFile("{pty}")},
        {.name = "a device named directly",
         .sim = {},
         .args = {"read", "--device", "{pty}"},
         .frames = 1,
         .prepare = portsFile("/nowhere")},
        {.name = "a device that is not there",
         .sim = {},
         .args = {"read", "--device", "/nowhere/tty"},
         .exitCode = 3,
         .errHas = {"taxiprog-cli: /nowhere/tty: Порт не открывается :-(\n"
                    "taxiprog-cli: /nowhere/tty: нет такого устройства\n"},
         .frames = 0},
    });
}

// Mistakes that can be found without the meter must be found before a request goes out: a
// half-done exchange is worse than a refusal to begin. Unknown commands and options, unreadable or
// foreign files, bad passwords and places that cannot be written to all belong here, and the loop
// at the end gives them one common ending.
TEST(CliAgainstTheMeter, UsageMistakesStopBeforeTheLine)
{
    // The contents are a C string and end at the first NUL. The UTF-16 case therefore writes its
    // mark FF FE and one character more, and the case with a NUL byte builds its own string with
    // the length 9 given. Capturing the pointers is enough, because the callers pass literals.
    const auto file = [](const char* name, const char* bytes) {
        return [name, bytes](const TemporaryFolder& f) {
            f.write(name, bytes);
            // A good settings file is added so that a case about a password or another file fails
            // for that reason and not because park.dRk is missing.
            f.write("park.dRk", CHANGED_FILE);
        };
    };
    // The entries leave out the exit code, the frame count and the check, which the loop below
    // fills in. The oversized file is 1024 * 1024 + 1 bytes, the smallest that is past the limit
    // of 1 MiB.
    std::vector<MeterCase> cases = {
        {.name = "unknown command", .args = {"frobnicate"}, .errHas = {"неизвестная команда «frobnicate»"}},
        {.name = "missing file", .args = {"write", "missing.dRk"}, .errHas = {"Файл «missing.dRk» не найден"}},
        {.name = "a file in a missing folder",
         .args = {"show", "нет/файла.dRk"},
         .errHas = {"Файл «нет/файла.dRk» не найден"}},
        {.name = "a folder",
         .args = {"write", "folder.dRk"},
         .errHas = {"Загрузка данных из файла не произведена: «folder.dRk»: это папка"},
         .prepare = [](const TemporaryFolder& f) { std::filesystem::create_directory(f.path() / "folder.dRk"); }},
        {.name = "a header line without its mark",
         .args = {"verify", "bad.dRk"},
         .errHas = {"Загрузка данных из файла не произведена: «bad.dRk»: ключ mask1: нет знака «!» в начале строки клише"},
         .prepare = file("bad.dRk", "[COMMON]\r\nmask1=no marker\r\n")},
        {.name = "UTF-16",
         .args = {"verify", "wide.dRk"},
         .errHas = {"«wide.dRk»: файл в UTF-16"},
         .prepare = file("wide.dRk", "\xFF\xFE[\0C\0")},
        {.name = "a NUL byte",
         .args = {"show", "nul.dRk"},
         .errHas = {"«nul.dRk»: в файле есть байт NUL"},
         .prepare = [](const TemporaryFolder& f) { f.write("nul.dRk", std::string("[COMMON]\0", 9)); }},
        {.name = "past 1 MiB",
         .args = {"diff", "big.dRk", "park.dRk"},
         .errHas = {"«big.dRk»: файл больше 1 МиБ"},
         .prepare = [](const TemporaryFolder& f) { f.write("big.dRk", std::string(1024 * 1024 + 1, ';')); }},
        {.name = "a FIFO",
         .args = {"write", "fifo.dRk"},
         .errHas = {"«fifo.dRk»: это не обычный файл"},
         .prepare = [](const TemporaryFolder& f) { mkfifo(f.file("fifo.dRk").c_str(), 0600); }},
        {.name = "port 9",
         .args = {"write", "park.dRk", "--port", "9"},
         .errHas = {"номер порта — от 1 до 4, а не «9»"}},
        {.name = "a password with a letter",
         .args = {"write", "park.dRk"},
         .env = {{"TAXIPROG_PASSWORD", "12a"}},
         .errHas = {"пароль — это не больше шести цифр"},
         .prepare = file("x", "")},
        {.name = "a password of seven digits",
         .args = {"write", "park.dRk", "--password-file", "pass.txt"},
         .errHas = {"пароль — это не больше шести цифр"},
         .prepare = file("pass.txt", "1234567\n")},
        {.name = "a password on the command line",
         .args = {"write", "park.dRk", "--password", "123"},
         .errHas = {"пароль не принимается в командной строке"}},
        {.name = "a new password of seven digits",
         .args = {"password", "shift", "--new-password-file", "new.txt"},
         .errHas = {"новый пароль из файла «new.txt»: пароль — это не больше шести цифр"},
         .prepare = file("new.txt", "7654321")},
        {.name = "no password and no terminal", .args = {"read"}, .env = {}, .errHas = {"пароль доступа не задан"}},
        {.name = "a file that cannot be written",
         .args = {"read", "-o", "no/such/folder/out.dRk"},
         .errHas = {"Запись данных в файл не произведена: «no/such/folder/out.dRk»: нет такой папки"}},
        {.name = "a folder to save into",
         .args = {"read", "-o", "sub"},
         .errHas = {"Запись данных в файл не произведена: «sub»: файл есть, но не читается"},
         .prepare = [](const TemporaryFolder& f) { std::filesystem::create_directory(f.path() / "sub"); }},
        {.name = "a mistyped password in an unknown option",
         .args = {"read", "-p1234567"},
         .errHas = {"taxiprog-cli: неизвестный ключ -p…\n"}},
        // What would program a blank meter.
        {.name = "write: an empty file",
         .args = {"write", "empty.dRk"},
         .errHas = {"В файле «empty.dRk» нет ни одной настройки таксометра"},
         .prepare = file("empty.dRk", "")},
        {.name = "verify: a file of something else",
         .args = {"verify", "hello.dRk"},
         .errHas = {"В файле «hello.dRk» нет ни одной настройки таксометра"},
         .prepare = file("hello.dRk", "hello\n")},
    };
#ifndef _WIN32
    // Only root can give a link to another user.
    if (::geteuid() == 0)
        cases.push_back(
            {.name = "another user's link at the file to read into",
             .args = {"read", "-o", "linked.dRk"},
             .errHas = {"Запись данных в файл не произведена: «linked.dRk»: ссылка другого пользователя"},
             .prepare = [](const TemporaryFolder& f) {
                 // Has to exist so that the link leads to a real file: a save that followed the
                 // link would succeed and overwrite it.
                 f.write("victim", "the victim's own bytes");
                 ASSERT_EQ(::symlink("victim", f.file("linked.dRk").c_str()), 0);
                 // lchown changes the owner of the link itself, where chown would follow it and
                 // give away the file behind it. The program must see a link that belongs to
                 // someone other than the user it runs as.
                 ASSERT_EQ(::lchown(f.file("linked.dRk").c_str(), 65534, 65534), 0);
             }});
    // The owner of a shared folder could otherwise aim root's save at any file.
    if (::geteuid() == 0)
        cases.push_back(
            {.name = "a link of the folder's owner, another user",
             .args = {"read", "-o", "t.dRk"},
             .errHas = {"Запись данных в файл не произведена: «t.dRk»: ссылка другого пользователя"},
             .prepare = [](const TemporaryFolder& f) {
                 f.write("victim", "root's own bytes");
                 // The link is made before its owner and the folder's are changed, and its target
                 // is given in full, so it does not depend on the working folder.
                 ASSERT_EQ(::symlink(f.file("victim").c_str(), f.file("t.dRk").c_str()), 0);
                 ASSERT_EQ(::lchown(f.file("t.dRk").c_str(), 65534, 65534), 0);
                 // The link and the folder get the same owner. Linux can refuse to follow links in
                 // sticky, world-writable folders, but not when the link belongs to the folder's
                 // owner, so here the refusal has to come from the program's own check.
                 ASSERT_EQ(::chown(f.path().c_str(), 65534, 65534), 0);
                 // The mode is that of a shared folder such as /tmp: everybody may write there,
                 // and the sticky bit keeps users from removing each other's files.
                 ASSERT_EQ(::chmod(f.path().c_str(), 01777), 0);
             }});
#endif
    std::vector<MeterCase> table;
    // Each case is taken by value, because it is altered and then moved into the table. The
    // assignments put one rule on all the entries: exit code 2 and no frame on the line. None of
    // the entries has a check of its own that would be lost here.
    for (MeterCase c : cases) {
        c.exitCode = 2;
        c.frames = 0;
        c.check = [](const TemporaryFolder&, const CliResult& r, const testing::SimMeter*) {
            // The three texts are the bad passwords used by the entries above. Each case looks for
            // all of them, so a message that quotes the rejected input is caught whether the input
            // came from the environment, a file or an option.
            for (const char* secret : {"12a", "1234567", "7654321"}) EXPECT_EQ(r.err.find(secret), std::string::npos);
        };
        table.push_back(std::move(c));
    }
    runAll(table);
}

// CHANGED_FILE with one of its lines replaced (nothing: the line left out).
std::string changedFileWith(const std::string& line, const std::optional<std::string>& instead)
{
    // Works on a copy, so CHANGED_FILE stays as it is for the other cases.
    std::string file = CHANGED_FILE;
    // The line end is part of what is searched for, so PULS=1000 would not be found at the start
    // of a longer number.
    const std::size_t at = file.find(line + "\r\n");
    // EXPECT and not ASSERT, since a function that returns a value cannot use the fatal form. The
    // failure names the line that is not in the file.
    EXPECT_NE(at, std::string::npos) << line;
    // The two characters of the line end are replaced together with the line. With no replacement
    // the key disappears completely and leaves no blank line behind, which is what the case of a
    // missing key needs.
    file.replace(at, line.size() + 2, instead ? *instead + "\r\n" : "");
    return file;
}

// The tool has no eyes: a file with a value nobody chose is refused before anything reaches the
// line, each such key named with what the load would make of it; show warns of the same keys.
TEST(CliAgainstTheMeter, WriteAndVerifyTakeAFileOnlyAsTheProgramWritesIt)
{
    // Each entry gives the line to replace, its replacement and the exact report. The reports show
    // what loading would do: 41.22 is read as far as the point and gives 41, a pulse count of 50
    // is raised to 200, but 70000 stays 70000 and is still out of range. The time 2599 would be
    // hour 25 and minute 99. The UTF-8 header line is reported as its bytes look in code page 866,
    // without the leading mark.
    const struct {
        const char* what;
        std::string line;
        std::optional<std::string> instead;
        std::string named;
    } cases[] = {
        {"a number in another form", "MOV=4122", "MOV=41.22",
         "[RATES4] MOV=41.22: загрузка даст 41 — не целое число в записи программы"},
        {"pulses below 200", "PULS=1000", "PULS=50", "[COMMON] PULS=50: загрузка даст 200 — от 200 до 65535"},
        {"pulses past 16 bits", "PULS=1000", "PULS=70000", "[COMMON] PULS=70000: загрузка даст 70000 — от 200 до 65535"},
        {"a switch-on time that is no clock time", "TIMERATE1=600", "TIMERATE1=2599",
         "[COMMON] TIMERATE1=2599: загрузка даст 2599 — часы — от 0 до 23, минуты — от 0 до 59"},
        {"a header line in UTF-8", "mask3=" + utf8ToOem("!СТРОКА 3"), "mask3=!СТРОКА 3",
         "[COMMON] mask3=!СТРОКА 3: загрузка даст «" + oemToUtf8("СТРОКА 3") +
             "» — строка записана в UTF-8, а не в кодовой странице 866"},
        {"a missing key", "ABON=9400", std::nullopt, "[RATES9] ABON (нет): загрузка даст 0 — нет ключа"},
    };
    // Six entries make three rows each, for write, verify and show, and the JSON case brings the
    // table to 19.
    std::vector<MeterCase> table;
    for (const auto& c : cases) {
        const std::string file = changedFileWith(c.line, c.instead);
        // The file's text is captured by value, because the rows run in runAll after the loop and
        // its variables are gone.
        const auto prepare = [file](const TemporaryFolder& f) { f.write("park.dRk", file); };
        // Both commands must refuse the file in the same words and with no frame sent. Verify is
        // included although it changes nothing: its verdict would otherwise rest on values that
        // the file does not really state.
        for (const char* command : {"write", "verify"})
            table.push_back({.name = c.what,
                             .args = {command, "park.dRk"},
                             .exitCode = 2,
                             .errHas = {"Файл «park.dRk» не передан: ключей не в том виде, в каком их пишет "
                                        "программа: 1\ntaxiprog-cli: " + c.named},
                             .frames = 0,
                             .prepare = prepare});
        // The same file is still listed by show, with the finding as a warning on standard error,
        // because looking at a doubtful file does no harm and helps to correct it.
        table.push_back({.name = c.what,
                         .sim = {"none"},
                         .args = {"show", "park.dRk"},
                         .errHas = {"taxiprog-cli: предупреждение: " + c.named + "\n"},
                         .outHas = {"17.    Импульсов на км:"},
                         .prepare = prepare});
    }
    // In JSON a missing key has the value null, which keeps it apart from a key that is there with
    // empty text, and loadsAs gives the 0 that a load would put in its place.
    table.push_back({.name = "the warnings in the summary",
                     .sim = {"none"},
                     .args = {"show", "park.dRk", "--json"},
                     .outHas = {R"("warnings":[{"section":"RATES9","key":"ABON","value":null,"loadsAs":"0",)"
                                R"("problem":"нет ключа"}])"},
                     .prepare = [](const TemporaryFolder& f) { f.write("park.dRk", changedFileWith("ABON=9400", {})); }});
    runAll(table);
}

// Two runs go on side by side, each with its own folder and simulator. Constructing a MeterRun
// starts its command, then the test waits until the simulator has seen enough frames and sends the
// signal, and finish comes last. Waiting for frames rather than for a fixed time makes sure the
// interrupt lands in the middle of an exchange.
TEST(CliAgainstTheMeter, CtrlCCancelsAsTheCancelButtonAndLeavesNoFileHalfWritten)
{
    // Header line 4 is never answered: Ctrl+C comes while it is on its way, the meter having
    // taken lines 1 to 3; whether it took line 4 nobody knows, and the report says so.
    MeterRun write(
        {.name = "write",
         .sim = {"--taximeter-password", "4242", "--fault", "silent=0x65"},
         .args = {"write", "park.dRk", "--no-backup", "--password-file", "pass.txt", "--json"},
         .env = {},
         .exitCode = 6,
         .errHas = {": Обмен отменен\n", ": Таксометр записан частично\n",
                    ": Таксометр принял строки: 1–3; не подтверждена: 4\n"},
         .outHas = {"\"result\":\"cancelled\"", "\"written\":[1,2,3],\"unconfirmed\":[4]"},
         .prepare =
             [](const TemporaryFolder& f) {
                 // This case needs both files, so it does not use withFile. The password comes
                 // from a file, which keeps it off the command line that is looked at further
                 // down.
                 f.write("park.dRk", CHANGED_FILE);
                 f.write("pass.txt", "4242\n");
             },
         .check = [](const TemporaryFolder&, const CliResult&,
                     const testing::SimMeter* sim) { EXPECT_LT(sim->frames().size(), 14u) << "the write stopped"; }});
    // The delayed answer leaves time to interrupt after the request has gone out and before the
    // reply is complete, so the program has begun to read but has nothing to save.
    MeterRun read(
        {.name = "read into a file there before",
         .sim = {"--fault", "late=400"},
         .args = {"read", "-o", "kept.dRk"},
         .exitCode = 6,
         .prepare = [](const TemporaryFolder& f) { f.write("kept.dRk", "[RATES1]\r\nMOV=1\r\n"); },
         .check =
             [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter*) {
                 // The earlier contents must survive to the byte: the output file may not be
                 // emptied or opened for writing before a whole block has arrived.
                 EXPECT_EQ(f.read("kept.dRk"), "[RATES1]\r\nMOV=1\r\n");
                 std::vector<std::string> names;
                 // The whole folder is listed, so a temporary file left beside the output is found
                 // whatever its name. The expected names are the given file, the port settings and
                 // the logs of the run.
                 for (const auto& entry : std::filesystem::directory_iterator(f.path()))
                     names.push_back(entry.path().filename().string());
                 // The order of a directory listing is not specified, so the names are sorted
                 // before they are compared.
                 std::sort(names.begin(), names.end());
                 EXPECT_EQ(names, (std::vector<std::string>{"cli.err", "cli.out", "dRk.cfG", "kept.dRk", "sim.log"}));
             }});
    // The read is interrupted first, because its answer is merely late and would soon arrive. The
    // write can wait: its request stays unanswered and is retried.
    ASSERT_EQ(read.sim().framesOnceThere(1, 5000).size(), 1u) << "the read began";
    read.cli().interrupt();
    ASSERT_EQ(write.sim().framesOnceThere(4, 5000).size(), 4u) << "header line 4 went out";
    // Has to be read while the process is still running, so it comes before the interrupt.
    EXPECT_EQ(write.cli().commandLineShown().find("4242"), std::string::npos) << "no password in the process list";
    write.cli().interrupt();
    write.finish();
    read.finish();
}

// Uses a real terminal, since the prompt, the echo and the progress bar depend on one. The first
// run answers the prompt and completes a read, the second is interrupted at a prompt, and both
// share one simulator whose frame count at the end shows which of them reached the line.
TEST(CliAgainstTheMeter, OnATerminalThePasswordIsAskedWithoutEchoAndTheBarShowsTheAttemptsLeft)
{
    TemporaryFolder folder;
    testing::SimMeter sim(folder.path().string(), {"--taximeter-password", "4242"});
    ASSERT_TRUE(sim.started());
    folder.write("dRk.cfG", "[PORTS]\r\nCOM1=" + sim.device() + "\r\n");

    TerminalRun read(folder.path(), {"read", "-o", "out.dRk"});
    // The test must wait for the prompt before it looks at the echo or types. Text typed earlier
    // could be echoed by the terminal before the program has turned the echo off.
    ASSERT_TRUE(read.waitFor("Введите пароль доступа: ")) << read.shown();
    EXPECT_FALSE(read.echoOn());
    read.type("4242\n");
    EXPECT_EQ(read.exitCode(), 0) << read.shown();
    EXPECT_EQ(read.shown().find("4242"), std::string::npos) << "the password is not shown";
    // The number in brackets is the count of attempts left. A read answered at the first request
    // ends with all 10 still there and the bar at 100%.
    EXPECT_NE(read.shown().find("] 100%  Идет обмен... (10)"), std::string::npos) << read.shown();
    EXPECT_TRUE(std::filesystem::exists(folder.file("out.dRk")));

    TerminalRun interrupted(folder.path(), {"password", "admin"});
    ASSERT_TRUE(interrupted.waitFor("Введите новый пароль администратора: ")) << interrupted.shown();
    // The byte is typed into the terminal, which turns it into an interrupt for the program in
    // front, so this goes the way of a real key press and not through a signal sent to the
    // process.
    interrupted.type("\x03");  // Ctrl+C
    EXPECT_EQ(interrupted.exitCode(), 6) << interrupted.shown();
    // The echo is a setting of the terminal and outlives the process. If the program left without
    // restoring it, the user's shell would go on without showing what is typed.
    EXPECT_TRUE(interrupted.echoOn()) << "the terminal's echo is back";
    EXPECT_EQ(sim.frames().size(), 1u) << "only the read reached the meter";
}

// Standard output holds exactly one line, and it is JSON that a strict parser takes.
nlohmann::json onlyJsonLine(const CliResult& r)
{
    // Counting line ends catches both a second line and a missing end of line, neither of which
    // the parser would reject, since white space around a JSON value is allowed.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    try {
        return nlohmann::json::parse(r.out);
    } catch (const nlohmann::json::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << r.out;
        // The failure has been recorded by now. The null value lets a caller recognise that there
        // is nothing to look into.
        return nullptr;
    }
}

// The JSON must hold up where it is hardest to keep: when the arguments themselves are wrong, when
// --json comes after the mistake, and when names contain bytes that are not UTF-8. Such bytes
// appear in the output as the replacement character, while the file on disk keeps the name as
// given.
TEST(CliAgainstTheMeter, EveryEndingPrintsOneLineOfValidJson)
{
    // Turns a check on the parsed object into the three-argument check of a case, so that each use
    // of it also proves the one-line rule. The inner function is held by value, because the case
    // runs it later.
    const auto json = [](std::function<void(const nlohmann::json&)> more) {
        return [more](const TemporaryFolder&, const CliResult& r, const testing::SimMeter*) {
            const nlohmann::json line = onlyJsonLine(r);
            // Reading a member of something that is not an object would throw and hide the parse
            // error already reported, so the further checks are skipped then.
            if (line.is_object() && more) more(line);
        };
    };
    // Looks at the kind of result and asks for some message, but leaves the wording open, because
    // the three cases that share it each have a different mistake.
    const auto badUsage = json([](const nlohmann::json& j) {
        EXPECT_EQ(j["result"], "bad-usage");
        EXPECT_FALSE(j["message"].get<std::string>().empty());
    });
    runAll({
        {.name = "--port 9, --json last", .args = {"read", "--port", "9", "--json"}, .exitCode = 2, .check = badUsage},
        {.name = "--bogus", .args = {"read", "--bogus", "--json"}, .exitCode = 2, .check = badUsage},
        {.name = "--cycles=1001", .args = {"test", "--cycles=1001", "--json"}, .exitCode = 2, .check = badUsage},
        {.name = "a mistyped password",
         .args = {"read", "-p123456", "--json"},
         .exitCode = 2,
         .check =
             [](const TemporaryFolder&, const CliResult& r, const testing::SimMeter*) {
                 // The option is cut down to its letter, since the digits after it may be a
                 // password typed in the wrong place. The next check searches both streams for
                 // those digits.
                 EXPECT_EQ(onlyJsonLine(r)["message"], "неизвестный ключ -p…");
                 EXPECT_EQ((r.out + r.err).find("123456"), std::string::npos);
             }},
        {.name = "a file name that is no UTF-8",
         .sim = {"none"},
         .args = {"show", "miss\xff.dRk", "--json"},
         .exitCode = 2,
         .check = json([](const nlohmann::json& j) {
             // FF cannot occur in UTF-8. The three bytes EF BF BD are the replacement character
             // U+FFFD, which takes its place so that the line remains valid JSON.
             EXPECT_EQ(j["message"], "Файл «miss\xEF\xBF\xBD.dRk» не найден");
             EXPECT_EQ(j["reason"], "нет такого файла");
         })},
        {.name = "a device name that is no UTF-8",
         .args = {"ports", "--device", "/dev/tty\xe9", "--json"},
         .exitCode = 3,
         .check = json([](const nlohmann::json& j) {
             EXPECT_EQ(j["port"]["device"], "/dev/tty\xEF\xBF\xBD");
             EXPECT_EQ(j["reason"], "нет такого устройства");
         })},
        {.name = "an output file name that is no UTF-8",
         .args = {"read", "-o", "o\xff.dRk", "--json"},
         .check =
             [](const TemporaryFolder& f, const CliResult& r, const testing::SimMeter*) {
                 EXPECT_EQ(onlyJsonLine(r)["message"], "Считано из таксометра в файл «o\xEF\xBF\xBD.dRk»");
                 // The replacement is for display alone. The block must be found under the
                 // original name with the byte FF in it.
                 EXPECT_EQ(f.read("o\xff.dRk"), SIM_BLOCK_FILE) << "the file has the name as given";
             }},
        {.name = "verify gives the meter's block and the port",
         .args = {"verify", "park.dRk", "--json"},
         .exitCode = 1,
         .prepare = withFile,
         .check =
             [](const TemporaryFolder&, const CliResult& r, const testing::SimMeter* sim) {
                 const nlohmann::json j = onlyJsonLine(r);
                 // The amount tells whose block is printed: 4100 is the meter's value, while the
                 // file holds 4122.
                 EXPECT_EQ(j["block"]["tariffs"][3]["MOV"], 4100);
                 EXPECT_EQ(j["port"], (nlohmann::json{{"number", 1}, {"device", sim->device()}}));
                 // A difference is an answer and not a failure, so there is no reason to give.
                 EXPECT_FALSE(j.contains("reason"));
             }},
        {.name = "a port that does not open gives its reason",
         .args = {"read", "--port", "2", "--json"},
         .exitCode = 3,
         .prepare = [](const TemporaryFolder& f) { f.write("dRk.cfG", "[PORTS]\r\nCOM2=/nowhere/tty\r\n"); },
         .check = json([](const nlohmann::json& j) {
             EXPECT_EQ(j["result"], "port-closed");
             // The port is described even though it did not open, with the number asked for and
             // the device that the settings file gives for it.
             EXPECT_EQ(j["port"], (nlohmann::json{{"number", 2}, {"device", "/nowhere/tty"}}));
             EXPECT_EQ(j["reason"], "нет такого устройства");
         })},
        {.name = "--version",
         .sim = {"none"},
         .args = {"--json", "--version"},
         .check = json([](const nlohmann::json& j) {
             EXPECT_TRUE(j["message"].get<std::string>().starts_with("taxiprog-cli "));
         })},
    });
}

// Gathers the habits that scripts rely on: "-" for standard output, short options joined as in
// -qo, exit codes that reflect one port when one is asked about, and an error when the output
// could not be written. Standard output of "read -o -" must equal the file's text exactly, so no
// message may be mixed into it.
TEST(CliAgainstTheMeter, TheConventionsOfAUnixTool)
{
    runAll({
        {.name = "--version", .sim = {"none"}, .args = {"-V"}, .outHas = {"taxiprog-cli "}},
        {.name = "-o - writes the file's text to standard output",
         .args = {"read", "-qo", "-"},
         .check = [](const TemporaryFolder&, const CliResult& r,
                     const testing::SimMeter*) { EXPECT_EQ(r.out, SIM_BLOCK_FILE); }},
        {.name = "ports --port N of a port that does not open",
         .args = {"ports", "--port", "2"},
         .exitCode = 3,
         .errHas = {"taxiprog-cli: COM2 (/nowhere/tty): Порт не открывается: нет такого устройства"},
         .prepare = [](const TemporaryFolder& f) { f.write("dRk.cfG", "[PORTS]\r\nCOM2=/nowhere/tty\r\n"); }},
        {.name = "ports --port 1 that opens", .args = {"ports", "--port", "1"}, .outHas = {"открывается\n"}},
        {.name = "a device that is no serial port, said in Russian",
         .sim = {"none"},
         .args = {"ports", "--device", "/dev/null"},
         .exitCode = 3,
         .errHas = {"taxiprog-cli: /dev/null: Порт не открывается: это не последовательный порт\n"}},
        // A device named directly has no port number: the list and the summary's port agree on it.
        {.name = "ports --device",
         .args = {"ports", "--device", "{pty}", "--json"},
         .errHas = {"/dev/pts/"},
         .check =
             [](const TemporaryFolder&, const CliResult& r, const testing::SimMeter* sim) {
                 const nlohmann::json j = nlohmann::json::parse(r.out);
                 // One entry and no more: naming a device must not bring in the numbered ports of
                 // the settings file as well.
                 ASSERT_EQ(j["ports"].size(), 1u);
                 EXPECT_EQ(j["ports"][0]["port"], nullptr);
                 EXPECT_EQ(j["ports"][0]["device"], sim->device());
                 // The number is null and not left out, so a reader of the summary finds the same
                 // two members whichever way the port was chosen.
                 EXPECT_EQ(j["port"], (nlohmann::json{{"number", nullptr}, {"device", sim->device()}}));
                 EXPECT_EQ(r.err.find("1  COM1"), std::string::npos) << r.err;
             }},
        {.name = "a password from a file with a byte-order mark",
         .sim = {"--taximeter-password", "4242"},
         .args = {"read", "--password-file", "pass.txt"},
         .env = {},
         .frames = 1,
         .prepare =
             [](const TemporaryFolder& f) {
                 // The literal is split after the mark on purpose. A hex escape takes every hex
                 // digit that follows it, so \xBF4242 in one piece would be read as a single
                 // number too large for a char. The program has to drop the three mark bytes and
                 // the line end to be left with 4242.
                 f.write("pass.txt", "\xEF\xBB\xBF"
                                     "4242\r\n");
             }},
    });
    TemporaryFolder folder;
    folder.write("park.dRk", CHANGED_FILE);
    // Writes to /dev/full fail for lack of space, and a closed pipe has no reader. Buffered output
    // can hide both until it is flushed, so the program must look at the result of the flush as
    // well. Text and JSON are tried with each output, and the number of arguments in the failure
    // message, 2 or 3, tells them apart.
    for (const char* output : {"/dev/full", "closed-pipe"})
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"show", "park.dRk"}, {"show", "park.dRk", "--json"}}) {
            CliProcess show(folder.path(), args, {}, {.standardOutput = output});
            const CliResult r = show.wait();
            // A listing that was lost must not end as a success, and the report goes to standard
            // error, which is still usable.
            EXPECT_EQ(r.exitCode, 2) << output << " " << args.size();
            EXPECT_NE(r.err.find("taxiprog-cli: стандартный вывод не записан"), std::string::npos) << r.err;
        }
}

// A password handed over through a pipe has no size and cannot be read twice, and more lines may
// follow it. The first line alone is the password.
TEST(CliAgainstTheMeter, APasswordFromAFifo)
{
    // The FIFO is made in the prepare step, before the command starts. Opening it for writing
    // blocks until the program has opened it for reading, so the two meet without a delay in the
    // test. The writer is a temporary object and closes the FIFO at the end of its statement.
    MeterRun run(
        {.name = "FIFO",
         .sim = {"--taximeter-password", "4242"},
         .args = {"read", "--password-file", "pass.fifo"},
         .env = {},
         .frames = 1,
         .prepare = [](const TemporaryFolder& f) { ASSERT_EQ(mkfifo(f.file("pass.fifo").c_str(), 0600), 0); }});
    // The writer opens after the reader, as `pass show` behind a FIFO would.
    std::ofstream(run.folder().file("pass.fifo")) << "4242\nmore that is never read\n";
    run.finish();
}

// The lock file Qt SerialPort keeps for a device while the port is open.
bool lockFileThere(const std::string& device)
{
    // A link to the device is resolved first, because the name is formed from the real path. For
    // /dev/pts/3 the cut leaves pts/3.
    std::string name = std::filesystem::canonical(device).string().substr(5);  // without "/dev/"
    // A slash cannot be part of a file name, so pts/3 becomes pts_3 and the lock file is
    // LCK..pts_3.
    std::replace(name.begin(), name.end(), '/', '_');
    // The folder in use depends on the system, so each of the three is tried, and one find is
    // enough.
    for (const char* folder : {"/var/lock", "/run/lock", "/tmp"})
        if (std::filesystem::exists(std::filesystem::path(folder) / ("LCK.." + name))) return true;
    return false;
}

// The three signals must close the port in an orderly way: if the process simply died, the lock
// file would stay behind. The proof has two parts, that no lock file is left and that a new read
// gets through at once.
TEST(CliAgainstTheMeter, SigtermSighupAndSigquitCancelAsCtrlCAndLeaveTheLineUsable)
{
    std::vector<std::unique_ptr<MeterRun>> runs;
    // One run for each signal, all started before the first wait, so they go on side by side, each
    // against its own simulator.
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT})
        runs.push_back(std::make_unique<MeterRun>(
            MeterCase{.name = strsignal(signal),
                      .args = {"write", "park.dRk", "--json"},
                      .exitCode = 6,
                      .outHas = {"\"result\":\"cancelled\""},
                      .prepare = withFile,
                      .check = [](const TemporaryFolder& f, const CliResult&, const testing::SimMeter* sim) {
                          // An undisturbed write with its journal read and read-back takes 16
                          // frames. Fewer than 14 means that the requests stopped before all the
                          // lines had gone out.
                          EXPECT_LT(sim->frames().size(), 14u) << "the write stopped";
                          EXPECT_FALSE(lockFileThere(sim->device())) << "the port was closed";
                          CliProcess again(f.path(), {"read"}, EMPTY_PASSWORD);
                          EXPECT_EQ(again.wait().exitCode, 0) << "the line is usable at once";
                      }}));
    for (auto& run : runs) ASSERT_EQ(run->sim().framesOnceThere(2, 5000).size(), 2u) << "the write began";
    std::vector<int> signals{SIGTERM, SIGHUP, SIGQUIT};
    // The signals are listed in the order in which the runs were made, and the index pairs them.
    for (std::size_t i = 0; i < runs.size(); ++i) runs[i]->cli().signal(signals[i]);
    for (auto& run : runs) run->finish();
}

// A program started under nohup or by a similar parent inherits signals set to be ignored, and
// this setting survives the start of a new program. Installing a handler regardless would undo
// what the parent asked for, so the program has to look at the setting before it takes over a
// signal.
TEST(CliAgainstTheMeter, ASignalIgnoredAtTheStartStaysIgnored)
{
    TemporaryFolder folder;
    testing::SimMeter sim(folder.path().string(), {});
    ASSERT_TRUE(sim.started());
    folder.write("dRk.cfG", "[PORTS]\r\nCOM1=" + sim.device() + "\r\n");
    folder.write("park.dRk", CHANGED_FILE);
    CliProcess write(folder.path(), {"write", "park.dRk", "--no-verify", "--no-backup"}, EMPTY_PASSWORD,
                     {.ignoredSignals = {SIGTERM, SIGHUP}});
    ASSERT_EQ(sim.framesOnceThere(2, 5000).size(), 2u);
    write.signal(SIGTERM);
    write.signal(SIGHUP);
    EXPECT_EQ(write.wait().exitCode, 0);
    // All fourteen requests, 5 header lines and 9 tariffs, went out once each. With --no-backup
    // and --no-verify there is no read on either side of them.
    EXPECT_EQ(sim.frames().size(), 14u);
}

// The prompt belongs to the terminal and not to a standard stream, so it still appears when
// standard error goes into a log. The second half shows that a signal during the prompt puts the
// echo back before the program leaves, and that this counts as a cancelled exchange.
TEST(CliAgainstTheMeter, OnATerminalThePromptIsTheControllingTerminalsAndASignalThereRestoresTheEcho)
{
    TemporaryFolder folder;
    testing::SimMeter sim(folder.path().string(), {"--taximeter-password", "4242"});
    ASSERT_TRUE(sim.started());
    folder.write("dRk.cfG", "[PORTS]\r\nCOM1=" + sim.device() + "\r\n");

    // Standard error into a file: the prompt still shows, on the terminal.
    TerminalRun logged(folder.path(), {"read"}, 0, folder.file("e.log"));
    ASSERT_TRUE(logged.waitFor("Введите пароль доступа: ")) << logged.shown();
    logged.type("4242\n");
    EXPECT_EQ(logged.exitCode(), 0) << logged.shown();
    // The log gets the outcome but, as the next check shows, not the prompt: whoever is at the
    // terminal would not see it there.
    EXPECT_NE(folder.read("e.log").find("Считано из таксометра"), std::string::npos);
    EXPECT_EQ(folder.read("e.log").find("Введите пароль"), std::string::npos);

    for (const int signal : {SIGTERM, SIGHUP}) {
        TerminalRun killed(folder.path(), {"read", "--json"});
        ASSERT_TRUE(killed.waitFor("Введите пароль доступа: ")) << killed.shown();
        // Confirms that the echo was off when the signal came. Without this the later check that
        // it is on would prove nothing.
        EXPECT_FALSE(killed.echoOn());
        killed.signal(signal);
        EXPECT_EQ(killed.exitCode(), 6) << killed.shown();
        EXPECT_TRUE(killed.echoOn()) << "the terminal's echo is back after " << strsignal(signal);
        // Standard output goes to the terminal here, so the JSON line is found in what the
        // terminal showed.
        EXPECT_NE(killed.shown().find("\"result\":\"cancelled\""), std::string::npos) << killed.shown();
    }
    EXPECT_EQ(sim.frames().size(), 1u) << "only the first read reached the meter";
}

// The bar's redraws as the terminal got them: each piece between carriage returns that shows a bar.
std::vector<std::string> barsShown(const std::string& shown)
{
    std::vector<std::string> bars;
    std::size_t at = 0;
    // A redraw starts with a carriage return followed directly by the bar's bracket, which leaves
    // out other text that follows a return.
    while ((at = shown.find("\r[", at)) != std::string::npos) {
        // The search starts one past the return that was found, or it would stop at that same
        // character.
        const std::size_t end = shown.find_first_of("\r\n", at + 1);
        bars.push_back(shown.substr(at + 1, end - at - 1));
        // The position is left on the return that ended this bar, because the same return may
        // begin the next: "\r[#] 5%\r[##] 9%\n" gives two bars. If nothing ends the last bar, the
        // position becomes npos, the rest of the text is taken and the next search finds nothing.
        at = end;
    }
    return bars;
}

// A write with its journal read and read-back is three exchanges for the program but one wait for
// the user, so the bar must cover them on one scale and not start again for each. The terminal is
// made narrow to show that the text is shortened to fit.
TEST(CliAgainstTheMeter, TheBarFitsANarrowTerminalAndAWriteWithItsReadBackOnlyMovesForward)
{
    TemporaryFolder folder;
    testing::SimMeter sim(folder.path().string(), {});
    ASSERT_TRUE(sim.started());
    folder.write("dRk.cfG", "[PORTS]\r\nCOM1=" + sim.device() + "\r\n");
    folder.write("park.dRk", CHANGED_FILE);
    // An empty password given by file keeps the prompt away, so the terminal shows the bars and
    // the outcome without waiting for input.
    folder.write("pass.txt", "\n");

    // The terminal is 32 columns wide, which leaves 31 for the bar.
    TerminalRun write(folder.path(), {"write", "park.dRk", "--password-file", "pass.txt"}, 32);
    EXPECT_EQ(write.exitCode(), 0) << write.shown();
    const std::vector<std::string> bars = barsShown(write.shown());
    // There must be more redraws than the fourteen write requests, otherwise the checks in the
    // loop could pass on too few bars or on none.
    ASSERT_GT(bars.size(), 14u) << write.shown();
    int last = 0;
    for (const std::string& bar : bars) {
        // Trailing blanks rub out a longer line; what shows must leave the last column free.
        const std::string shown = bar.substr(0, bar.find_last_not_of(' ') + 1);
        // Counts characters and not bytes: in UTF-8 the bytes after the first of a character have
        // the form 10xxxxxx, and they are skipped. Each Russian letter takes two bytes and one
        // column. A bar that filled all 32 columns could wrap, and the next carriage return would
        // then go back to the wrong line.
        EXPECT_LE(std::count_if(shown.begin(), shown.end(), [](char c) { return (c & 0xC0) != 0x80; }), 31) << bar;
        // The number follows the closing bracket. stoi passes over the blanks before it and stops
        // at the percent sign, so "] 100%" gives 100.
        const int percent = std::stoi(bar.substr(bar.find(']') + 1));
        // Equal values are allowed, since a redraw may change just the text beside the bar.
        EXPECT_GE(percent, last) << bar;
        last = percent;
    }
    EXPECT_EQ(last, 100);
}

}  // namespace
}  // namespace taxi::test
