// A fleet's rules without a line: the meters a command line names, their files' names, the
// lines a terminal and a pipe get, the exit code and the JSON, and the meters run at once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "cli/common/cli_options.h"
#include "cli/common/terminal_texts.h"
#include "cli/fleet/fleet_command.h"
#include "cli/fleet/fleet_lines.h"
#include "cli/fleet/fleet_runner.h"
#include "cli/fleet/fleet_summary.h"
#include "cli/fleet/fleet_view.h"

namespace taxi::cli {

// Checks the fleet from its command line to its exit code with no meter attached. Parsed options
// name the meters; a picture gathers their progress, events and endings, and each draw turns what
// has gathered into pieces for standard error or standard output. The view does the same for calls
// that come from several threads, and the summary reduces the meters' ends to one code, message
// and JSON line. Most tests compare whole texts, so spacing counts. This printer lets a failed
// comparison show a piece's stream and text; it stands outside the unnamed namespace because gtest
// looks it up in the piece's own namespace.
void PrintTo(const DrawnPiece& piece, std::ostream* out) { *out << (piece.toOutput ? "out:" : "err:") << piece.text; }

namespace {

ParsedCommandLine parse(std::vector<std::string> args) { return parseCommandLine(args); }

// Ports keep the order of the command line and are not sorted: a range is expanded where it
// stands, so 2-3 followed by 1 gives 2, 3, 1. The word all leaves the list empty and sets a flag
// instead, so code that reads only the list would see no meters.
TEST(Fleet, EveryFormOfSeveralPortsNamesTheMetersInTheOrderGiven)
{
    const struct {
        std::vector<std::string> args;
        std::vector<int> ports;
        bool everyPort;
    } cases[] = {
        {{"read", "--port", "1", "--port", "3"}, {1, 3}, false},
        {{"write", "f.dRk", "--port", "1-4"}, {1, 2, 3, 4}, false},
        {{"verify", "f.dRk", "--port=4,2,1"}, {4, 2, 1}, false},
        {{"test", "--port", "1,3-4"}, {1, 3, 4}, false},
        {{"clock", "--port", "all"}, {}, true},
        {{"password", "admin", "--port", "2-3", "--port", "1"}, {2, 3, 1}, false},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine p = parse(c.args);
        ASSERT_EQ(p.error, "") << c.args.back();
        EXPECT_EQ(p.options.meters.ports, c.ports) << c.args.back();
        EXPECT_EQ(p.options.meters.everyPort, c.everyPort);
        EXPECT_TRUE(namesAFleet(p.options));
        EXPECT_FALSE(p.options.port) << "a fleet has no one port";
    }
    const ParsedCommandLine devices = parse({"read", "--device", "/dev/ttyUSB0", "--device", "/dev/ttyUSB1"});
    ASSERT_EQ(devices.error, "");
    EXPECT_EQ(devices.options.meters.devices, (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_TRUE(namesAFleet(devices.options));

    // One meter named plainly is the single-meter command, as it always was.
    for (const auto& args : std::vector<std::vector<std::string>>{{"read", "--port", "2"}, {"read", "--port", "2-2"}}) {
        // A range whose ends are equal names one meter, so 2-2 must land in the single port just
        // as a plain 2 does.
        const ParsedCommandLine one = parse(args);
        EXPECT_FALSE(namesAFleet(one.options)) << args.back();
        EXPECT_EQ(one.options.port, 2) << args.back();
    }
    EXPECT_EQ(parse({"read", "--device", "COM7"}).options.device, "COM7");
    EXPECT_FALSE(namesAFleet(parse({"read"}).options));
}

// The quoted piece shows how far the reading got. 1-5 is quoted whole though only its upper end is
// out of range, and the gap in 1,,2 is an empty piece. 3-1 has two valid ends and so fails on
// their order instead. Repeats are found after ranges are expanded: 1-3 already holds 2.
TEST(Fleet, ABadChoiceOfMetersIsNamedBeforeAnythingRuns)
{
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"read", "--port", "1-5"}, "номер порта — от 1 до 4, а не «1-5»"},
        {{"read", "--port", "1,,2"}, "номер порта — от 1 до 4, а не «»"},
        {{"read", "--port", "3-1"}, "порты диапазона — от меньшего к большему, а не «3-1»"},
        {{"read", "--port", "1-"}, "номер порта — от 1 до 4, а не «1-»"},
        {{"read", "--port", "ALL"}, "номер порта — от 1 до 4, а не «ALL»"},
        {{"read", "--port", "1-3", "--port", "2"}, "порт 2 назван дважды"},
        {{"read", "--device", "/dev/a", "--device", "/dev/a"}, "устройство «/dev/a» названо дважды"},
        {{"read", "--port", "all", "--port", "1"},
         "--port all уже называет каждый порт: другие номера с ним не задаются"},
        {{"read", "--port", "1", "--port", "2", "--device", "/dev/a"},
         "--port и --device вместе не задаются: выберите одно"},
        {{"ports", "--port", "1-2"}, "команде ports нужен один порт"},
        {{"journal", "--port", "all"}, "команде journal нужен один порт"},
        {{"restore", "3", "--port", "1,2"}, "команде restore нужен один порт"},
        {{"read", "--port", "1-2", "-o", "-", "--json"},
         "«-o -» и --json вместе не задаются: стандартный вывод занят строкой JSON"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.args).error, c.error);
}

// A device is named by what follows its last slash or backslash, with colons turned into
// underscores and dots kept. When nothing usable is left, as after /dev/ or for two dots, there is
// no name at all rather than an invented one.
TEST(Fleet, EachMetersFileInReadsFolderIsNamedByItsPort)
{
    const struct {
        std::optional<int> port;
        std::optional<std::string> device;
        std::optional<std::string> name;
    } cases[] = {
        {2, std::nullopt, "COM2.dRk"},
        {std::nullopt, "/dev/ttyUSB0", "ttyUSB0.dRk"},
        {std::nullopt, "COM7", "COM7.dRk"},
        {std::nullopt, "\\\\.\\COM10", "COM10.dRk"},
        // A name no system's folder takes becomes one that every folder takes.
        {std::nullopt, "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0", "pci-0000_00_14.0-usb-0_2_1.0.dRk"},
        {std::nullopt, "/dev/", std::nullopt},
        {std::nullopt, "/dev/..", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(blockFileNameOf(c.port, c.device), c.name) << c.device.value_or("port");
}

// The meter's name goes in before the extension, so trace.txt becomes trace.COM2.txt; a name with
// no extension gets it at the end. With no trace asked for, none is made up.
TEST(Fleet, EachMetersTraceIsAFileOfItsOwnBesideTheOneNamed)
{
    const std::filesystem::path trace = std::filesystem::path("logs") / "trace.txt";
    EXPECT_EQ(meterTraceOf(trace, 2, std::nullopt), std::filesystem::path("logs") / "trace.COM2.txt");
    EXPECT_EQ(meterTraceOf(trace, std::nullopt, "/dev/ttyUSB1"), std::filesystem::path("logs") / "trace.ttyUSB1.txt");
    EXPECT_EQ(meterTraceOf("trace", 1, std::nullopt), std::filesystem::path("trace.COM1"));
    EXPECT_EQ(meterTraceOf(std::nullopt, 1, std::nullopt), std::nullopt);
}

TEST(Fleet, AMetersLineHoldsItsPortItsBarOrItsEndingAndFitsTheTerminal)
{
    const MeterLineState running{"Идет обмен... (10)", 40, false, ""};
    const MeterLineState ended{"", 100, true, "Таксометр отказал"};
    const std::string label = "COM3 (/dev/ttyUSB2)";
    // The widest label sets the column: this one takes 21 cells and COM3's takes 19, so two cells
    // of padding and two of gap make the four spaces expected below.
    const std::size_t cells = displayWidth("COM10 (/dev/ttyUSB10)");
    // Zero columns means no limit on the width. The full bar has 20 cells, so 40% fills 8 of them.
    EXPECT_EQ(meterLine(label, cells, running, 0), label + "    [########............]  40%  Идет обмен... (10)");
    EXPECT_EQ(meterLine(label, cells, ended, 0), label + "    Таксометр отказал");
    // A line stops at least one cell short of the terminal's width, since filling the last column
    // can make a terminal wrap and the count of lines to go back over would then be wrong.
    for (const int columns : {80, 50, 30, 10, 2}) {
        EXPECT_LE(displayWidth(meterLine(label, cells, running, columns)), static_cast<std::size_t>(columns - 1))
            << columns;
        EXPECT_LE(displayWidth(meterLine(label, cells, ended, columns)), static_cast<std::size_t>(columns - 1))
            << columns;
    }
    // At 50 columns the line may take 49 cells and takes exactly that: 23 for the label and gap,
    // 11 for the bar and percentage, 2 for the gap and 13 for the caption. The bar shrinks to 4
    // cells, where 40% rounds down to one, and the caption loses its count.
    EXPECT_EQ(meterLine(label, cells, running, 50), label + "    [#...]  40%  Идет обмен...");
    // Always one line, which nothing from outside can move the cursor on.
    const MeterLineState twoLines{"", 0, true, "Таксометр отказал\nВероятная причина — неверный пароль доступа"};
    EXPECT_EQ(meterLine("COM3", 4, twoLines, 0),
              "COM3  Таксометр отказал / Вероятная причина — неверный пароль доступа");
    // The escape byte comes out as four visible characters, so a device's name cannot clear the
    // screen. A label wider than its column is kept whole here because there is no limit.
    EXPECT_EQ(meterLine("COM1 (/dev/\x1b[2Jx)", 0, ended, 0), "COM1 (/dev/\\x1b[2Jx)  Таксометр отказал");
    EXPECT_EQ(eventLines("COM1 (/dev/\x1b[2Jx)", "Порт \x1b[2Jx пропал"),
              "COM1 (/dev/\\x1b[2Jx): Порт \\x1b[2Jx пропал\n");

    // Each line of an event gets the label, since other meters' events may stand around it. The
    // newline at the end does not start another, empty line; a text without one is given it.
    EXPECT_EQ(eventLines("COM2", "Строка 09 различается:\n  таксометр: 41р00к\n"),
              "COM2: Строка 09 различается:\nCOM2:   таксометр: 41р00к\n");
    EXPECT_EQ(eventLines("COM2", "Таксометр отказал"), "COM2: Таксометр отказал\n");
    // Up four lines, to the line's start, then clear to the end of the screen. With no block drawn
    // the text must be empty, because terminals take a count of zero as one and would climb over a
    // line that is not the fleet's.
    EXPECT_EQ(backOverBlock(4), "\x1b[4A\r\x1b[J");
    EXPECT_EQ(backOverBlock(0), "");
}

TEST(Fleet, OnATerminalTheMetersLinesStandUnderTheirEventsAndEndWithTheirEndings)
{
    FleetPicture picture({"COM1", "COM10"}, true);
    EXPECT_TRUE(picture.changed()) << "every meter's line shows from the start";
    EXPECT_EQ(picture.draw(0), (std::vector<DrawnPiece>{{"COM1   [....................]   0%\n"
                                                         "COM10  [....................]   0%\n"}}));
    // Meter 0's progress is scaled into 0 to 90, so a reported 100 shows as 90%. The retry's 50
    // would be 45%, which is lower, so the bar stays while the caption moves on to the new count.
    picture.span(0, 0, 90);
    picture.progress(0, "Идет обмен... (10)", 100);
    picture.progress(0, "Идет обмен... (9)", 50);  // a retry holds the bar
    picture.say(1, "Таксометр отказал", false);
    picture.say(0, "Строка 09 различается:", true);
    picture.ended(1, "Таксометр отказал");
    // The order of pieces matters: the old block is erased first, the events are written where it
    // stood, in the order they were said, and the block is drawn again beneath them.
    EXPECT_EQ(picture.draw(0), (std::vector<DrawnPiece>{
                                   {backOverBlock(2), false},
                                   {"COM10: Таксометр отказал\n", false},
                                   {"COM1: Строка 09 различается:\n", true},
                                   {"COM1   [##################..]  90%  Идет обмен... (9)\n"
                                    "COM10  Таксометр отказал\n"},
                               }));
    EXPECT_FALSE(picture.changed());
    picture.ended(0, "Проверено: таксометр держит записанное");
    // At 40 columns a line may take 39 cells: 7 for the label and gap leave 32 for the ending,
    // which is cut there.
    EXPECT_EQ(picture.draw(40), (std::vector<DrawnPiece>{{backOverBlock(2), false},
                                                         {"COM1   Проверено: таксометр держит запи\n"
                                                          "COM10  Таксометр отказал\n"}}))
        << "each line fits the terminal";
}

TEST(Fleet, OnAPipeEachEventIsALineLedByItsPortAndNothingElse)
{
    FleetPicture picture({"COM1", "COM2"}, false);
    EXPECT_FALSE(picture.changed());
    picture.progress(0, "Идет обмен... (10)", 50);
    picture.ended(1, "Таксометр отказал");
    EXPECT_FALSE(picture.changed()) << "no bar, and no line for an ending said already";
    picture.say(1, "Таксометр отказал\nВероятная причина — неверный пароль доступа", false);
    // The ending handed over earlier adds no piece of its own; whoever ends a meter on a pipe must
    // also say so as an event.
    EXPECT_EQ(picture.draw(0),
              (std::vector<DrawnPiece>{
                  {"COM2: Таксометр отказал\nCOM2: Вероятная причина — неверный пароль доступа\n", false}}));
}

// What the view's thread wrote, from whichever thread it was handed.
struct ScreenRecord {
    std::mutex mutex;
    std::string error;
    std::string output;

    FleetScreen screen(bool inPlace)
    {
        // The inner function refers to the record's own string, not to the parameter that is gone
        // once into returns. The record must therefore outlive the view that writes through it.
        const auto into = [this](std::string& stream) {
            return [this, &stream](std::string_view text) {
                const std::lock_guard lock(mutex);
                stream += text;
            };
        };
        return {into(error), into(output), [] { return 0; }, inPlace};
    }
};

TEST(Fleet, TheViewShowsEverythingHandedOverFromTheMetersThreadsByTheTimeItFinishes)
{
    ScreenRecord record;
    {
        FleetView view({"COM1", "COM2", "COM3", "COM4"}, record.screen(true));
        // The view is finished only after this call, so the test relies on it not returning before
        // every meter's work is done; an event said later could be missed.
        runEveryMeter(4, [&](std::size_t meter) {
            for (int step = 1; step <= 50; ++step) view.progress(meter, "Идет обмен... (10)", step * 2);
            view.say(meter, "шаг " + std::to_string(meter), meter == 3);
            view.ended(meter, "Конец " + std::to_string(meter + 1));
        });
        view.finish();
    }
    const std::string lastBlock = "COM1  Конец 1\nCOM2  Конец 2\nCOM3  Конец 3\nCOM4  Конец 4\n";
    // The ended block is drawn last, under every event.
    EXPECT_TRUE(record.error.ends_with(lastBlock)) << record.error;
    // The order in which the threads' events arrive is not fixed, so each is only looked for.
    // Standard output gets a single event, from meter index 3, and can be compared whole.
    for (const char* event : {"COM1: шаг 0\n", "COM2: шаг 1\n", "COM3: шаг 2\n"})
        EXPECT_NE(record.error.find(event), std::string::npos) << event;
    EXPECT_EQ(record.output, "COM4: шаг 3\n");
}

TEST(Fleet, TheExitCodeIsTheFirstFailingMetersInTheOrderGiven)
{
    const auto meters = [](std::vector<ExitCode> codes) {
        // Ports are numbered from 1 while the index starts at 0, so the end at index 1 is COM2
        // with number 2, the one firstFailed must give below.
        std::vector<MeterEnd> ends;
        for (std::size_t i = 0; i < codes.size(); ++i)
            ends.push_back({"COM" + std::to_string(i + 1),
                            codes[i],
                            {{"result", resultWord(codes[i])}, {"port", {{"number", i + 1}, {"device", nullptr}}}}});
        return ends;
    };
    using enum ExitCode;
    // The first failure wins, not the gravest: PORT_CLOSED decides when it comes first and gives
    // way to DIFFERENCES when that does. A cancelled meter counts as not successful.
    const struct {
        std::vector<ExitCode> codes;
        ExitCode fleet;
        const char* message;
    } cases[] = {
        {{SUCCESS, SUCCESS, SUCCESS, SUCCESS}, SUCCESS, "Успешно: 4 из 4"},
        {{SUCCESS, DIFFERENCES, REFUSED, PORT_CLOSED}, DIFFERENCES, "Успешно: 1 из 4; не успешно: COM2, COM3, COM4"},
        {{PORT_CLOSED, SUCCESS, DIFFERENCES}, PORT_CLOSED, "Успешно: 1 из 3; не успешно: COM1, COM3"},
        {{SUCCESS, CANCELLED}, CANCELLED, "Успешно: 1 из 2; не успешно: COM2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fleetCode(meters(c.codes)), c.fleet);
        EXPECT_EQ(fleetMessage(meters(c.codes)), c.message);
    }

    const Json line = Json::parse(fleetSummaryLine("write", "m", meters({SUCCESS, REFUSED, PORT_CLOSED})));
    EXPECT_EQ(line["command"], "write");
    EXPECT_EQ(line["result"], "refused");
    EXPECT_EQ(line["meters"].size(), 3u);
    EXPECT_EQ(line["meters"][1]["result"], "refused");
    EXPECT_EQ(line["firstFailed"]["number"], 2);
    EXPECT_TRUE(Json::parse(fleetSummaryLine("write", "m", meters({SUCCESS})))["firstFailed"].is_null());

    // This form is for a fleet that failed before any meter ran: it takes the code and message
    // directly, and the list of meters is empty.
    const Json before = Json::parse(fleetSummaryLine("verify", BAD_USAGE, "Файл «f.dRk» не найден"));
    EXPECT_EQ(before["result"], "bad-usage");
    EXPECT_EQ(before["message"], "Файл «f.dRk» не найден");
    EXPECT_TRUE(before["meters"].empty());
}

TEST(Fleet, TheMetersRunAtOnce)
{
    // No meter ends before every one has started.
    std::mutex mutex;
    std::condition_variable started;
    // The count only grows, so a thread that wakes late still finds it at 4.
    std::size_t running = 0;
    std::vector<bool> sawEveryOne(4, false);
    runEveryMeter(4, [&](std::size_t meter) {
        std::unique_lock lock(mutex);
        ++running;
        started.notify_all();
        // The wait lets go of the mutex so that the others can get in, and holds it again when it
        // returns. The result is therefore stored under the lock, which vector<bool> needs because
        // neighbouring elements share a byte. Were the meters run one after another, the first
        // three would each wait out 30 seconds and store false, and only the fourth would see 4.
        sawEveryOne[meter] = started.wait_for(lock, std::chrono::seconds(30), [&] { return running == 4; });
    });
    EXPECT_EQ(sawEveryOne, std::vector<bool>(4, true));
}

}  // namespace
}  // namespace taxi::cli
