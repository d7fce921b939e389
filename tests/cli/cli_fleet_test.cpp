// taxiprog-cli on a bench of simulated meters, one on each of ports 1..4: each meter's true
// ending in one command, the JSON and the exit code, the lock files, the ok meter's timing,
// cancel, read's folder, every port that opens, and the passwords asked once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

#include "cli_process.h"
#include "files/ini_profile.h"
#include "files/settings_file.h"
#include "sim/meter_model.h"
#include "terminal_run.h"
#include "tests/support/sim_meter.h"
#include "tests/support/working_folder.h"

namespace taxi::test {
namespace {

using nlohmann::json;

const std::map<std::string, std::string> EMPTY_PASSWORD{{"TAXIPROG_PASSWORD", ""}};
const std::vector<std::string> NO_METER{"none"};

// The simulator's block with tariff 4's MOV 41.00 made 41.22, as the program writes it.
std::string changedFile()
{
    DeviceData block = sim::recognisableBlock();
    block.tariffs[3].MOV = 4122;
    IniProfile profile;
    writeSettingsToProfile(block, profile);
    return serializeIniProfile(profile);
}

// Simulated meters on ports 1..4 of a folder's working file, each logging into a folder of its
// own; a port without one names a device that is not there, so that nothing ever reaches the
// machine's own serial ports.
class Bench {
public:
    explicit Bench(const std::vector<std::vector<std::string>>& meters)
    {
        std::string ports = "[PORTS]\r\n";
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string port = std::to_string(i + 1);
            std::string device = folder_.file("absent" + port);
            if (i < meters.size() && meters[i] != NO_METER) {
                std::filesystem::create_directory(folder_.path() / ("meter" + port));
                meters_[i] = std::make_unique<testing::SimMeter>(folder_.file("meter" + port), meters[i]);
                if (meters_[i]->started()) device = meters_[i]->device();
            }
            devices_[i] = device;
            ports += "COM" + port + "=" + device + "\r\n";
        }
        folder_.write("dRk.cfG", ports);
        folder_.write("park.dRk", changedFile());
    }

    bool started() const
    {
        return std::all_of(meters_.begin(), meters_.end(), [](const auto& m) { return !m || m->started(); });
    }
    const TemporaryFolder& folder() const { return folder_; }
    testing::SimMeter& meter(int port) { return *meters_[static_cast<std::size_t>(port - 1)]; }
    const std::string& device(int port) const { return devices_[static_cast<std::size_t>(port - 1)]; }
    std::string label(int port) const { return "COM" + std::to_string(port) + " (" + device(port) + ")"; }

    // The program in the bench's folder, recording into the bench's own journal.
    std::unique_ptr<CliProcess> start(const std::vector<std::string>& args,
                                      std::map<std::string, std::string> env = EMPTY_PASSWORD) const
    {
        env.emplace("TAXIPROG_JOURNAL", journal());
        return std::make_unique<CliProcess>(folder_.path(), args, env);
    }
    std::string journal() const { return folder_.file("journal.sqlite"); }

private:
    TemporaryFolder folder_;
    std::array<std::unique_ptr<testing::SimMeter>, 4> meters_;
    std::array<std::string, 4> devices_;
};

// The lock file Qt SerialPort keeps for a device while the port is open.
bool lockFileThere(const std::string& device)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(device, error);
    if (error) return false;                     // no device, so none of its locks
    std::string name = real.string().substr(5);  // without "/dev/"
    std::replace(name.begin(), name.end(), '/', '_');
    for (const char* folder : {"/var/lock", "/run/lock", "/tmp"})
        if (std::filesystem::exists(std::filesystem::path(folder) / ("LCK.." + name))) return true;
    return false;
}

json summaryOf(const CliResult& result)
{
    const std::string line = result.out.substr(0, result.out.find('\n'));
    return json::parse(line, nullptr, false);
}

// Every line of standard error is led by a meter's port, but the fleet's own last word.
void expectEveryLineLedByAPort(const std::string& err, const std::vector<std::string>& labels)
{
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        const bool led = std::any_of(labels.begin(), labels.end(),
                                     [&](const std::string& label) { return line.starts_with(label + ": "); });
        EXPECT_TRUE(led || line.starts_with("taxiprog-cli: Успешно: ")) << line;
    }
}

TEST(FleetBench, FourMetersEachWithItsOwnFaultEachEndTrueInOneCommand)
{
    const std::vector<std::vector<std::string>> faults{
        {},                                // ok
        {"--fault", "keep-tariff=4"},      // holds its old tariff 4
        {"--taximeter-password", "4242"},  // another access password
        {"--fault", "gone-after=4"},       // vanishes at the fifth request: the read before the
                                           // write and three lines answered
    };
    Bench bench(faults);
    ASSERT_TRUE(bench.started());
    // Each meter alone, on a bench of its own, for what the single-meter command prints of it.
    std::vector<std::unique_ptr<Bench>> alone;
    std::vector<std::unique_ptr<CliProcess>> single;
    for (const auto& fault : faults) {
        alone.push_back(std::make_unique<Bench>(std::vector<std::vector<std::string>>{fault}));
        single.push_back(alone.back()->start({"write", "park.dRk", "--port", "1", "--json"}));
    }
    const CliResult r = bench.start({"write", "park.dRk", "--port", "1-4", "--json"})->wait(120000);

    EXPECT_EQ(r.exitCode, 1) << "the first meter that did not end ok, COM2, held a tariff:\n" << r.err;
    const json summary = summaryOf(r);
    ASSERT_TRUE(summary.is_object()) << r.out;
    EXPECT_EQ(summary["command"], "write");
    EXPECT_EQ(summary["result"], "different");
    EXPECT_EQ(summary["firstFailed"]["number"], 2);
    ASSERT_EQ(summary["meters"].size(), 4u);
    const std::vector<std::string> results{"ok", "different", "refused", "port-closed"};
    const std::vector<std::string> messages{
        "Проверено: таксометр держит записанное", "После записи таксометр отличается от файла (различных строк: 1)",
        "Запись не начата: таксометр не считан перед записью (--no-backup — без этого чтения)",
        "Таксометр записан частично"};
    for (int port = 1; port <= 4; ++port) {
        SCOPED_TRACE(port);
        json meter = summary["meters"][port - 1];
        EXPECT_EQ(meter["result"], results[port - 1]);
        EXPECT_EQ(meter["message"], messages[port - 1]);
        EXPECT_EQ(meter["port"], (json{{"number", port}, {"device", bench.device(port)}}));
        // The rest is what the single-meter command prints for such a meter, but the numbers its
        // records took in a journal of its own.
        const CliResult alonePrinted = single[static_cast<std::size_t>(port - 1)]->wait(60000);
        json expected = summaryOf(alonePrinted);
        ASSERT_TRUE(expected.is_object()) << alonePrinted.out;
        for (const char* member : {"port", "record", "backupRecord"}) {
            EXPECT_EQ(meter.contains(member), expected.contains(member)) << member;
            meter.erase(member);
            expected.erase(member);
        }
        EXPECT_EQ(meter, expected);
    }
    EXPECT_EQ(summary["meters"][1]["differences"][0]["line"], 9);
    EXPECT_EQ(summary["meters"][2]["reason"], "Неверный пароль доступа") << "why the write did not begin";
    EXPECT_EQ(summary["meters"][3]["written"], (json{1, 2, 3}));
    EXPECT_EQ(summary["meters"][3]["unconfirmed"], (json{4}));

    std::vector<std::string> labels;
    for (int port = 1; port <= 4; ++port) labels.push_back(bench.label(port));
    expectEveryLineLedByAPort(r.err, labels);
    EXPECT_NE(r.err.find(bench.label(4) + ": Таксометр принял строки: 1–3; не подтверждена: 4\n"), std::string::npos)
        << r.err;
    // The vanished meter's pty may already serve another program, lock and all.
    for (int port = 1; port <= 3; ++port)
        EXPECT_FALSE(lockFileThere(bench.device(port))) << "port " << port << " closed";

    // The ok meter's lines went out on the ticks a meter alone gets: one every 10 ticks, each at
    // most a busy machine's moment after its tick, and no lateness adding up. The first goes out
    // after the port's opening, which takes its own time; the schedule's start is where the others
    // put it, the earliest of them, since nothing comes before its tick.
    const std::vector<testing::LoggedFrame> frames = bench.meter(1).frames();
    ASSERT_EQ(frames.size(), 16u) << "the read before the write, 14 lines written and the read-back";
    const auto lineAt = [&](std::size_t line) { return frames[1 + line].seconds * 1000; };  // line 0..13
    double startMs = lineAt(1);
    for (std::size_t k = 1; k < 14; ++k) startMs = std::min(startMs, lineAt(k) - (k - 1) * 550.0);
    for (std::size_t k = 1; k < 14; ++k)
        EXPECT_LE(lineAt(k) - (k - 1) * 550.0 - startMs, 200) << "line " << k + 1 << " not held back by the others";

    // Each meter's exchanges are records of the bench's journal, none lost, the journal whole.
    const CliResult listed = bench.start({"journal", "--json", "--last", "0"})->wait();
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::map<std::int64_t, json> records;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        const json record = json::parse(line);
        records[record["number"].get<std::int64_t>()] = record;
    }
    std::size_t named = 0;
    for (int port = 1; port <= 4; ++port) {
        SCOPED_TRACE(port);
        const json& meter = summary["meters"][port - 1];
        for (const char* member : {"record", "backupRecord"}) {
            if (!meter.contains(member)) continue;
            ++named;
            const auto record = records.find(meter[member].get<std::int64_t>());
            ASSERT_NE(record, records.end()) << member;
            EXPECT_EQ(record->second["port"]["number"], port) << member;
            EXPECT_TRUE(record->second["finished"].get<bool>()) << member;
        }
    }
    EXPECT_EQ(records.size(), named) << "a record for each exchange the meters name, and no other";
    EXPECT_EQ(bench.start({"journal", "check"})->wait().exitCode, 0) << "the records' chain is whole";
}

TEST(FleetBench, CtrlCCancelsEveryMeterAndEachPartialWriteIsNamed)
{
    Bench bench({{}, {}, {}, {}});
    ASSERT_TRUE(bench.started());
    const std::unique_ptr<CliProcess> cli = bench.start({"write", "park.dRk", "--port", "1-4", "--json"});
    ASSERT_EQ(bench.meter(1).framesOnceThere(3, 10000).size(), 3u) << "the read before it, and the write began";
    cli->interrupt();
    const CliResult r = cli->wait();

    EXPECT_EQ(r.exitCode, 6) << r.err;
    const json summary = summaryOf(r);
    ASSERT_EQ(summary["meters"].size(), 4u) << r.out;
    for (int port = 1; port <= 4; ++port) {
        SCOPED_TRACE(port);
        const json& meter = summary["meters"][port - 1];
        EXPECT_EQ(meter["result"], "cancelled");
        EXPECT_LT(bench.meter(port).frames().size(), 14u) << "the write stopped";
        // A meter that took a line before the cancel is named as written in part.
        if (!meter.value("written", json::array()).empty()) {
            EXPECT_EQ(meter["message"], "Таксометр записан частично");
            EXPECT_NE(r.err.find(bench.label(port) + ": Таксометр принял строки: 1"), std::string::npos) << r.err;
        }
        EXPECT_FALSE(lockFileThere(bench.device(port))) << "the port was closed";
    }
    EXPECT_FALSE(summary["meters"][0].value("written", json::array()).empty()) << "the first meter took a line";
    EXPECT_EQ(bench.start({"read", "--port", "1"})->wait().exitCode, 0) << "the line is usable at once";
}

TEST(FleetBench, ReadPutsEachMetersBlockInTheFolderUnderItsPortsNameAndReplacesAFileOnlyWithForce)
{
    Bench bench({{"--taximeter-password", "4242"}, {"--taximeter-password", "4242"}});
    ASSERT_TRUE(bench.started());
    const TemporaryFolder& f = bench.folder();
    std::filesystem::create_directory(f.path() / "blocks");
    f.write("blocks/COM2.dRk", "; мой файл\r\n");
    // A FIFO gives its line once: the password is taken once for both meters.
    ASSERT_EQ(mkfifo(f.file("pass.fifo").c_str(), 0600), 0);
    const std::unique_ptr<CliProcess> first =
        bench.start({"read", "--port", "1,2", "-o", "blocks", "--password-file", "pass.fifo", "--json"}, {});
    std::ofstream(f.file("pass.fifo")) << "4242\n";
    const CliResult r = first->wait();

    EXPECT_EQ(r.exitCode, 2) << "COM2's file was there:\n" << r.err;
    const json summary = summaryOf(r);
    EXPECT_EQ(summary["meters"][0]["result"], "ok") << r.out;
    EXPECT_EQ(summary["meters"][1]["result"], "bad-usage");
    EXPECT_NE(r.err.find(bench.label(2) + ": Запись данных в файл не произведена: «blocks/COM2.dRk»: файл уже есть; "
                                          "--force заменит его"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(f.read("blocks/COM1.dRk").starts_with("[COMMON]")) << f.read("blocks/COM1.dRk");
    EXPECT_EQ(f.read("blocks/COM2.dRk"), "; мой файл\r\n") << "never replaced without --force";
    EXPECT_EQ(bench.meter(2).frames().size(), 0u) << "no read wasted on a block that could not be kept";

    const CliResult forced =
        bench.start({"read", "--port", "1-2", "-o", "blocks", "--force"}, {{"TAXIPROG_PASSWORD", "4242"}})->wait();
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_TRUE(f.read("blocks/COM2.dRk").starts_with("; мой файл\r\n[COMMON]")) << "updated as read -o does";

    // Devices named directly: each file under its device's own name, in a folder made for them.
    const CliResult devices =
        bench
            .start({"read", "--device", bench.device(1), "--device", bench.device(2), "-o", "new folder"},
                   {{"TAXIPROG_PASSWORD", "4242"}})
            ->wait();
    EXPECT_EQ(devices.exitCode, 0) << devices.err;
    for (int port = 1; port <= 2; ++port) {
        const std::string name = std::filesystem::path(bench.device(port)).filename().string() + ".dRk";
        EXPECT_TRUE(f.read("new folder/" + name).starts_with("[COMMON]")) << name;
    }
}

TEST(FleetBench, EveryPortThatOpensOrAPortThatDoesNotIsThatMetersEnding)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> meters;
        std::vector<std::string> args;
        int exitCode;
        std::vector<int> ports;  // the meters' ports in the summary, in order
        std::vector<std::string> results;
    };
    const std::vector<Case> cases{
        {"all: the ports that open", {{}, NO_METER, {}, NO_METER}, {"--port", "all"}, 0, {1, 3}, {"ok", "ok"}},
        {"a port named that does not open", {{}, NO_METER}, {"--port", "2,1"}, 3, {2, 1}, {"port-closed", "ok"}},
        {"all, and none opens", {}, {"--port", "all"}, 3, {}, {}},
    };
    std::vector<std::unique_ptr<Bench>> benches;
    std::vector<std::unique_ptr<CliProcess>> runs;
    for (const Case& c : cases) {
        benches.push_back(std::make_unique<Bench>(c.meters));
        std::vector<std::string> args{"test", "--cycles", "1", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        runs.push_back(benches.back()->start(args));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const CliResult r = runs[i]->wait();
        EXPECT_EQ(r.exitCode, cases[i].exitCode) << r.err;
        const json summary = summaryOf(r);
        if (cases[i].ports.empty()) {
            EXPECT_EQ(summary["message"], "Ни один порт 1..4 не открывается") << r.out;
        }
        ASSERT_EQ(summary["meters"].size(), cases[i].ports.size()) << r.out;
        for (std::size_t m = 0; m < cases[i].ports.size(); ++m) {
            EXPECT_EQ(summary["meters"][m]["port"]["number"], cases[i].ports[m]);
            EXPECT_EQ(summary["meters"][m]["result"], cases[i].results[m]);
        }
    }
}

TEST(FleetBench, EachMetersLineIsTracedIntoAFileOfItsOwn)
{
    Bench bench({{}, {}});
    ASSERT_TRUE(bench.started());
    const CliResult r =
        bench.start({"read", "--port", "1-2"}, {{"TAXIPROG_PASSWORD", ""}, {"TAXIPROG_TRACE", "trace.txt"}})->wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (int port = 1; port <= 2; ++port) {
        SCOPED_TRACE(port);
        const std::string trace = bench.folder().read("trace.COM" + std::to_string(port) + ".txt");
        EXPECT_NE(trace.find(" open " + bench.device(port) + "\n"), std::string::npos) << trace;
        EXPECT_EQ(trace.find(bench.device(3 - port)), std::string::npos) << "one meter's exchange alone:\n" << trace;
        const CliResult told = bench.start({"trace", "trace.COM" + std::to_string(port) + ".txt"})->wait();
        EXPECT_EQ(told.exitCode, 0) << told.err;
    }
}

TEST(FleetBench, WhatEveryMeterWouldRefuseStopsTheFleetBeforeTheLine)
{
    Bench bench({{}, {}});
    ASSERT_TRUE(bench.started());
    std::string keys = changedFile();
    keys.replace(keys.find("MOV=4122"), 8, "MOV=12abc");
    bench.folder().write("keys.dRk", keys);
    bench.folder().write("a file", "");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"write", "missing.dRk"}, "Файл «missing.dRk» не найден"},
        {{"verify", "keys.dRk"}, "Файл «keys.dRk» не передан: ключей не в том виде, в каком их пишет программа: 1"},
        {{"read", "-o", "a file"}, "«a file» — не папка: с несколькими таксометрами -o называет папку"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--port", "1-2", "--json"});
        const CliResult r = bench.start(args)->wait();
        EXPECT_EQ(r.exitCode, 2) << c.message;
        const json summary = summaryOf(r);
        EXPECT_EQ(summary["result"], "bad-usage") << r.out;
        EXPECT_EQ(summary["message"], c.message);
        EXPECT_TRUE(summary["meters"].empty());
    }
    const CliResult toStandardOutput = bench.start({"read", "-o", "-", "--port", "1-2"})->wait();
    EXPECT_EQ(toStandardOutput.exitCode, 2);
    EXPECT_EQ(toStandardOutput.err,
              "taxiprog-cli: «-o -» с несколькими таксометрами не задается: у каждого свой файл\n");
    EXPECT_TRUE(bench.meter(1).frames().empty());
    EXPECT_TRUE(bench.meter(2).frames().empty());
}

TEST(FleetBench, OnATerminalThePasswordsAreAskedOnceAndEachMeterHasALineOfItsOwn)
{
    Bench bench({{}, {}});
    ASSERT_TRUE(bench.started());
    constexpr int COLUMNS = 60;
    TerminalRun run(bench.folder().path(), {"password", "admin", "--port", "1-2"}, COLUMNS);
    ASSERT_TRUE(run.waitFor("Введите новый пароль администратора: ")) << run.shown();
    run.type("1234\n");
    ASSERT_TRUE(run.waitFor("Повторите новый пароль: ")) << run.shown();
    run.type("1234\n");
    ASSERT_TRUE(run.waitFor("Введите пароль доступа: ")) << run.shown();
    run.type("\n");
    EXPECT_EQ(run.exitCode(), 0) << run.shown();

    const std::string shown = run.shown();
    for (const char* prompt : {"Введите новый пароль администратора: ", "Введите пароль доступа: "})
        EXPECT_EQ(shown.find(prompt), shown.rfind(prompt)) << prompt << " asked once";
    EXPECT_EQ(bench.meter(1).commands(), std::vector<std::uint8_t>{0x98});
    EXPECT_EQ(bench.meter(2).commands(), std::vector<std::uint8_t>{0x98});
    // The meters' lines, redrawn in place, end with each meter's ending; none is wider than the
    // terminal.
    const std::string plain = std::regex_replace(shown, std::regex("\x1b\\[[0-9]*[AJ]|\r"), "\n");
    for (int port = 1; port <= 2; ++port) {
        const std::regex ending(std::regex_replace(bench.label(port), std::regex(R"([()/.])"), R"(\$&)") +
                                " +Пароль администратора установлен\n");
        EXPECT_TRUE(std::regex_search(plain, ending)) << plain;
    }
    std::istringstream lines(plain);
    for (std::string line; std::getline(lines, line);) {
        const bool meterLine = line.starts_with("COM") && line.find("): ") == std::string::npos;
        const auto cells = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
        if (meterLine) {
            EXPECT_LT(cells, COLUMNS) << line;
        }
    }
}

// The script of the manual's fleet section, as the page's source holds it, its escapes undone.
std::string manualsFleetScript()
{
    std::ifstream page(TAXIPROG_MANUAL_PATH);
    std::string script, line;
    bool inside = false;
    while (std::getline(page, line)) {
        if (line == "#!/bin/sh") inside = true;
        if (!inside) continue;
        for (const auto& [escaped, plain] : {std::pair{"\\-", "-"}, std::pair{"\\e", "\\"}})
            for (std::size_t at = line.find(escaped); at != std::string::npos; at = line.find(escaped, at + 1))
                line.replace(at, 2, plain);
        script += line + "\n";
        if (line.starts_with("exit ")) break;
    }
    return script;
}

// Runs a shell script in folder with the taxiprog-cli under test first on the PATH and home as
// the user's home; its exit status, its standard output in out.
int runScript(const TemporaryFolder& folder, const std::string& script, const std::string& home, std::string& out)
{
    folder.write("fleet.sh", script);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        const std::string cliFolder = std::filesystem::path(TAXIPROG_CLI_PATH).parent_path().string();
        setenv("PATH", (cliFolder + ":" + std::getenv("PATH")).c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        unsetenv("TAXIPROG_PASSWORD");
        setenv("TAXIPROG_JOURNAL", folder.file("journal.sqlite").c_str(), 1);
        const int output = open("script.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(output, STDOUT_FILENO);
        execl("/bin/sh", "sh", "fleet.sh", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    out = folder.read("script.out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The manual's worked example, as a fleet manager runs it: all four meters, then a line for each
// from the JSON, and the fleet's summary and code.
TEST(FleetBench, TheManualsFleetScriptRunsAsWritten)
{
    if (access("/usr/bin/jq", X_OK) != 0) GTEST_SKIP() << "no jq (scripts/install-deps installs it)";
    const std::string script = manualsFleetScript();
    ASSERT_NE(script.find("taxiprog-cli write парк.dRk --port 1-4"), std::string::npos) << script;
    Bench bench({{}, {"--fault", "keep-tariff=4"}, {"--taximeter-password", "4242"}, {"--fault", "gone-after=4"}});
    ASSERT_TRUE(bench.started());
    const TemporaryFolder& f = bench.folder();
    f.write("парк.dRk", changedFile());
    std::filesystem::create_directory(f.path() / "home");
    f.write("home/.meter", "\n");  // the simulators' empty password

    std::string out;
    EXPECT_EQ(runScript(f, script, f.file("home"), out), 1);
    const std::vector<std::string> results{"ok", "different", "refused", "port-closed"};
    std::istringstream lines(out);
    std::string line;
    for (int port = 1; port <= 4; ++port) {
        ASSERT_TRUE(std::getline(lines, line)) << out;
        EXPECT_TRUE(
            line.starts_with(std::to_string(port) + "\t" + bench.device(port) + "\t" + results[port - 1] + "\t"))
            << line;
    }
    EXPECT_TRUE(line.ends_with("\tТаксометр записан частично\t1,2,3")) << line;
    ASSERT_TRUE(std::getline(lines, line)) << out;
    EXPECT_TRUE(line.starts_with("итог: Успешно: 1 из 4; не успешно: ")) << line;
    EXPECT_TRUE(line.ends_with("; код 1")) << line;
}

}  // namespace
}  // namespace taxi::test
