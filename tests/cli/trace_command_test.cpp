// taxiprog-cli trace on files of every kind: a trace with lines of something else among its own,
// one JSON line under --json, and the files that hold no trace at all.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "cli_process.h"
#include "link/line_trace.h"
#include "tests/support/working_folder.h"

namespace taxi::test {
namespace {

// A fixed start keeps the stamps the same in each run; the told times count from the first event,
// so this value does not show in the expected text.
constexpr long long START_MS = 1797920280000;  // 2026-12-22T06:18:00.000Z

std::string line(long long ms, const std::string& what) { return traceStamp(START_MS + ms) + " " + what + "\n"; }

// A read refused by a busy port, then one answered with a wrong password's code.
const std::string TRACE = line(0, "open-failed /dev/ttyUSB0: занят другой программой") + "-- noted by hand\n" +
                          line(5000, "open /dev/ttyUSB0") + line(5001, "sent 08 70 ** ** ** ** 03 **") +
                          line(5716, "received 03 97 66") + "\r\n" + line(5770, "close");

// Overwrites trace.txt, so one folder serves several calls, and runs the program inside that
// folder, where the bare file name resolves.
CliResult traceOf(const TemporaryFolder& folder, const std::string& text, bool json)
{
    folder.write("trace.txt", text);
    std::vector<std::string> args{"trace", "trace.txt"};
    if (json) args.push_back("--json");
    return CliProcess(folder.path(), args).wait();
}

TEST(TraceCommand, TellsATraceAndNamesTheLinesItPassedOver)
{
    TemporaryFolder folder;
    const CliResult told = traceOf(folder, TRACE, false);
    EXPECT_EQ(told.exitCode, 0);
    EXPECT_EQ(told.err, "taxiprog-cli: строки 2, 6 — не строки журнала, пропущены\n");
    EXPECT_EQ(told.out, "       0 мс     0,0 т  • порт не открылся: /dev/ttyUSB0; занят другой программой\n"
                        "    5000 мс    90,9 т  • порт открыт: /dev/ttyUSB0\n"
                        "    5001 мс    90,9 т  → чтение настроек: пароль доступа: 3 цифры\n"
                        "    5716 мс   103,9 т  ← неверные данные (0x97): 3 байта; сумма сходится\n"
                        "    5770 мс   104,9 т  ■ чтение: Неверный пароль доступа\n"
                        "    5770 мс   104,9 т  • порт закрыт\n"
                        "\n"
                        "Итого запросов: 1 — с ответом: 1, с негодным ответом: 0, без ответа: 0\n"
                        "  чтение: Неверный пароль доступа\n");

    const CliResult json = traceOf(folder, TRACE, true);
    EXPECT_EQ(json.exitCode, 0);
    ASSERT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1) << json.out;
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    ASSERT_EQ(parsed["events"].size(), 6u);
    EXPECT_EQ(parsed["events"][3]["event"], "reply");
    EXPECT_EQ(parsed["events"][3]["code"], "0x97");
    EXPECT_EQ(parsed["events"][3]["checksum"], true);
    EXPECT_EQ(parsed["events"][3]["line"], 5);
    EXPECT_EQ(parsed["summary"]["requests"], 1);
    EXPECT_EQ(parsed["summary"]["ending"], "Неверный пароль доступа");
    EXPECT_EQ(parsed["summary"]["skippedLines"], nlohmann::json::array({2, 6}));
    EXPECT_EQ(parsed["summary"]["result"], "ok");
}

// Nothing of a customer's trace reaches the terminal raw: the escapes that retitle the window and
// clear the screen are shown as text, and a settings reply is shown as its list lines.
TEST(TraceCommand, ShowsWhatATraceHoldsAndNothingRaw)
{
    TemporaryFolder folder;
    const CliResult told = traceOf(
        folder, line(0, "open /dev/x\x1b]0;PWNED\a\x1b[2J") + line(1, "open-failed COM1: \x1b]52;c;ZWNobw==\x07 \xff"),
        false);
    EXPECT_EQ(told.exitCode, 0);
    EXPECT_EQ(told.out.find('\x1b'), std::string::npos) << told.out;
    EXPECT_NE(told.out.find("• порт открыт: /dev/x\\x1b]0;PWNED\\x07\\x1b[2J\n"), std::string::npos) << told.out;
    EXPECT_NE(told.out.find("COM1; \\x1b]52;c;ZWNobw==\\x07 \\xff"), std::string::npos) << told.out;
}

// Files that are no trace are refused by what they are, before a byte of them is read: so a
// device that never ends or a pipe that nobody writes cannot hold the command, and a file past
// the limit is not read at all.
TEST(TraceCommand, RefusesWhatIsNoTraceFileByItsKind)
{
    TemporaryFolder folder;
    ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0600), 0);
    {
        std::ofstream big(folder.file("big.txt"));
    }
    std::filesystem::resize_file(folder.file("big.txt"), 600ull * 1024 * 1024);  // sparse: takes no disk
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/dev/zero", "«/dev/zero» — устройство, а не файл журнала"},
        {"pipe", "«pipe» — канал, а не файл журнала"},
        {".", "«.» — папка, а не файл журнала"},
        {"big.txt", "Файл «big.txt» слишком велик: 600 МБ, а предел — 512 МБ"},
        {"nothing.txt", "Файл «nothing.txt» не найден"},
    };
    for (const auto& c : cases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(c.path + (json ? " --json" : ""));
            std::vector<std::string> args{"trace", c.path};
            if (json) args.push_back("--json");
            const CliResult r = CliProcess(folder.path(), args).wait();
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.err, "taxiprog-cli: " + c.message + "\n");
            if (json) {
                EXPECT_EQ(nlohmann::json::parse(r.out)["summary"]["message"], c.message);
            }
        }
    }
}

TEST(TraceCommand, AFileWithoutATraceEndsWithTwo)
{
    TemporaryFolder folder;
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty", "", "Файл «trace.txt» пуст"},
        {"a settings file", "[COMMON]\r\nPULSES=1000\r\n", "Файл «trace.txt» — не журнал обмена"},
        {"the simulator's log", "     0.123 in  08 70 00 00 00 00 00 88\n", "Файл «trace.txt» — не журнал обмена"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult text = traceOf(folder, c.text, false);
        EXPECT_EQ(text.exitCode, 2);
        EXPECT_EQ(text.out, "");
        EXPECT_EQ(text.err, "taxiprog-cli: " + c.message + "\n");
        const CliResult json = traceOf(folder, c.text, true);
        EXPECT_EQ(json.exitCode, 2);
        const nlohmann::json parsed = nlohmann::json::parse(json.out);
        EXPECT_TRUE(parsed["events"].empty());
        EXPECT_EQ(parsed["summary"]["result"], "bad-usage");
        EXPECT_EQ(parsed["summary"]["message"], c.message);
    }
}

}  // namespace
}  // namespace taxi::test
