// A meter command on a fleet: the checks taken once, then each meter on its own line and thread.
#include "cli/fleet/fleet_command.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/common/command_ending.h"
#include "cli/common/terminal.h"
#include "cli/fleet/cursor_movement.h"
#include "cli/fleet/fleet_runner.h"
#include "cli/fleet/fleet_summary.h"
#include "cli/fleet/fleet_view.h"
#include "cli/meter/command_record.h"
#include "data/write_limits.h"
#include "files/paths.h"
#include "journal/exchange_outcome.h"
#include "link/open_failures.h"
#include "link/serial_port.h"

namespace taxi::cli {

namespace {

namespace fs = std::filesystem;

// One meter as the command line names it.
struct MeterChoice {
    std::optional<int> port;
    std::optional<std::string> device;
};

// Everything one meter runs with: the command's options for it alone, and its session.
struct MeterSlot {
    CliOptions options;
    Session session;
    Ending ending;

    MeterSlot(CliOptions meterOptions, ConsoleIo io, PasswordSources passwords)
        : options(std::move(meterOptions)), session(options, std::move(io), std::move(passwords))
    {
    }
};

std::string inQuotes(const std::string& text) { return "«" + text + "»"; }

ConsoleIo meterIo()
{
    ConsoleIo io;
    io.cancelRequested = cancelRequested;
    io.pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return io;
}

class FleetRun {
public:
    FleetRun(const CliOptions& options, const FleetStart& start)
        : options_(options), start_(start), fleet_(options, meterIo(), start.passwords)
    {
    }

    int run()
    {
        if (std::optional<ExitCode> stopped = checkBeforeTheMeters()) return endBefore(*stopped);
        const std::vector<MeterChoice> meters = metersNamed();
        if (meters.empty()) return endBefore(ExitCode::PORT_CLOSED);
        if (std::optional<ExitCode> stopped = checkFileNames(meters)) return endBefore(*stopped);
        if (std::optional<ExitCode> stopped = takePasswords()) return endBefore(*stopped);
        return endAfter(runMeters(meters));
    }

private:
    // What every meter would refuse alike is refused once, before any meter is reached: the
    // file for write and verify, the folder for read.
    std::optional<ExitCode> checkBeforeTheMeters()
    {
        const bool writes = options_.meterCommand == MeterCommand::WRITE;
        if (writes || options_.command == Command::VERIFY) {
            Outcome outcome;
            const std::optional<DeviceData> file = loadFileForTheMeter(fleet_, options_.operands[0], outcome);
            if (!file) return outcome.code;
            if (const std::optional<std::string> refusal = writeRefusalText(*file); refusal && writes)
                return endWith(fleet_, ExitCode::BAD_USAGE, *refusal).code;
        }
        if (reads()) return prepareFolder();
        return std::nullopt;
    }

    bool reads() const { return options_.meterCommand == MeterCommand::READ; }
    bool changes() const { return options_.meterCommand && changesTheMeter(recordCommandOf(*options_.meterCommand)); }

    // read's folder, the current one without -o, made when it is not there yet.
    std::optional<ExitCode> prepareFolder()
    {
        folder_ = options_.output.value_or(".");
        if (folder_ == STANDARD_OUTPUT_NAME)
            return endWith(fleet_, ExitCode::BAD_USAGE,
                           "«-o -» с несколькими таксометрами не задается: у каждого свой файл")
                .code;
        const fs::path path = pathFromUtf8(folder_);
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) return std::nullopt;
        if (fs::exists(status))
            return endWith(fleet_, ExitCode::BAD_USAGE,
                           inQuotes(folder_) + " — не папка: с несколькими таксометрами -o называет папку")
                .code;
        if (!fs::create_directory(path, error)) {
            fleet_.reason = error ? error.message() : std::string("папки нет");
            return endWith(fleet_, ExitCode::BAD_USAGE, "Папка " + inQuotes(folder_) + " не создана: " + fleet_.reason)
                .code;
        }
        return std::nullopt;
    }

    // Two devices whose names end alike would put their blocks in one file of read's folder.
    std::optional<ExitCode> checkFileNames(const std::vector<MeterChoice>& meters)
    {
        if (!reads()) return std::nullopt;
        std::map<std::string, std::string> devices;  // file name -> the device that takes it
        for (const MeterChoice& m : meters) {
            const std::optional<std::string> name = blockFileNameOf(m.port, m.device);
            if (!name)
                return endWith(fleet_, ExitCode::BAD_USAGE,
                               "по имени устройства " + inQuotes(m.device.value_or("")) + " не назвать файл")
                    .code;
            const auto [taken, added] = devices.emplace(*name, m.device.value_or(""));
            if (!added)
                return endWith(fleet_, ExitCode::BAD_USAGE,
                               "устройства " + inQuotes(taken->second) + " и " + inQuotes(m.device.value_or("")) +
                                   " дали бы один файл " + inQuotes(*name))
                    .code;
        }
        return std::nullopt;
    }

    // The meters in the order given; for --port all, every port 1..4 that opens now.
    std::vector<MeterChoice> metersNamed()
    {
        std::vector<MeterChoice> meters;
        for (const int port : options_.meters.ports) meters.push_back({port, std::nullopt});
        for (const std::string& device : options_.meters.devices) meters.push_back({std::nullopt, device});
        if (!options_.meters.everyPort) return meters;
        std::vector<std::string> refusals;
        SerialLine probe = start_.lineFor(std::nullopt, start_.trace);
        for (int n = 1; n <= MAX_PORT_NUMBER; ++n) {
            std::string why;
            if (openPort(probe, n, why))
                meters.push_back({n, std::nullopt});
            else
                refusals.push_back("COM" + std::to_string(n) + ": " + (why.empty() ? UNKNOWN_REASON : why));
            closePort(probe);
        }
        if (meters.empty()) {
            fleet_.say("Ни один порт 1..4 не открывается");
            for (const std::string& refusal : refusals) fleet_.explain(refusal);
        }
        return meters;
    }

    // As in the window: the new password first, then the access password; each once for all. A
    // change the journal would refuse asks for neither.
    std::optional<ExitCode> takePasswords()
    {
        Outcome outcome;
        if (changes() && start_.journalFor) {
            fleet_.journal = start_.journalFor();
            const bool opens = journalOpensForTheChange(fleet_, outcome);
            fleet_.journal = ExchangeJournal::none();  // each meter records through its own
            if (!opens) return outcome.code;
        }
        if (options_.meterCommand && meterCommand(*options_.meterCommand).carries == Carried::NEW_PASSWORD) {
            const char* prompt = cliCommand(*options_.meterCommand).newPasswordPrompt;
            newPassword_ = chosenPassword(
                fleet_, newPasswordFrom(options_.newPasswordFile, start_.passwords.ask, prompt), outcome);
            if (!newPassword_) return outcome.code;
        }
        accessPassword_ = chosenPassword(fleet_, accessPasswordFrom(start_.passwords), outcome);
        if (!accessPassword_) return outcome.code;
        return std::nullopt;
    }

    std::unique_ptr<MeterSlot> slotOf(const MeterChoice& meter) const
    {
        CliOptions mine = options_;
        mine.meters = {};
        mine.port = meter.port;
        mine.device = meter.device;
        if (reads()) {
            mine.output = folder_;
            mine.outputIsFolder = true;
        }
        auto slot = std::make_unique<MeterSlot>(std::move(mine), meterIo(), PasswordSources{});
        slot->session.core.line = start_.lineFor(meter.device, meterTraceOf(start_.trace, meter.port, meter.device));
        slot->session.port = portChoiceOf(slot->options, slot->session.core.line);
        if (start_.journalFor) slot->session.journal = start_.journalFor();
        slot->session.sharedAccessPassword = accessPassword_;
        slot->session.sharedNewPassword = newPassword_;
        return slot;
    }

    // The meter's session says its lines, shows its bar and its messages through the view.
    void connect(MeterSlot& slot, FleetView& view, std::size_t i, bool bars) const
    {
        Session& session = slot.session;
        const bool outputToError = options_.json;
        session.lines = [&view, i, outputToError](SessionLine kind, const std::string& text) {
            view.say(i, text, kind == SessionLine::OUTPUT && !outputToError);
        };
        session.spanProgress = [&view, i](int from, int to) { view.span(i, from, to); };
        // Without bars no bar is asked for: the engine then keeps no full bar on screen for a
        // moment at a success, as the single-meter command on a pipe keeps none.
        if (bars) {
            session.io.showProgress = [&view, i](const std::string& caption, int at) { view.progress(i, caption, at); };
            session.io.clearProgress = [] {};
        }
        session.io.showMessage = [&session](const std::string& text) { session.say(text); };
    }

    std::vector<MeterEnd> runMeters(const std::vector<MeterChoice>& meters)
    {
        std::vector<std::unique_ptr<MeterSlot>> slots;
        std::vector<std::string> labels;
        for (const MeterChoice& meter : meters) {
            slots.push_back(slotOf(meter));
            labels.push_back(slots.back()->session.port->label());
        }
        const CursorMovement cursor;
        const bool bars = !options_.quiet && cursor.available();
        FleetView view(labels, {writeStandardError, writeStandardOutput, standardErrorColumns, bars});
        for (std::size_t i = 0; i < slots.size(); ++i) connect(*slots[i], view, i, bars);

        runEveryMeter(slots.size(), [&](std::size_t i) {
            MeterSlot& slot = *slots[i];
            Outcome outcome = runCommand(slot.session);
            closePort(slot.session.core.line);
            slot.ending = {std::move(outcome), slot.session.lastMessage(), slot.session.port, slot.session.reason};
            view.ended(i, slot.session.lastMessage());
        });
        view.finish();

        std::vector<MeterEnd> ends;
        for (std::size_t i = 0; i < slots.size(); ++i)
            ends.push_back({labels[i], slots[i]->ending.outcome.code,
                            summaryJson(summaryOf(slots[i]->options, slots[i]->ending))});
        return ends;
    }

    // What went to standard output must have arrived: a result a full disk or a closed pipe
    // swallowed is no success.
    int exitStatusOf(ExitCode code) const
    {
        if (!standardOutputWritten()) {
            writeStandardError("taxiprog-cli: стандартный вывод не записан\n");
            if (code == ExitCode::SUCCESS || code == ExitCode::DIFFERENCES) code = ExitCode::BAD_USAGE;
        }
        return exitStatus(code);
    }

    int endBefore(ExitCode code)
    {
        if (options_.json)
            writeStandardOutput(fleetSummaryLine(commandName(options_.command), code, fleet_.lastMessage()) + "\n");
        return exitStatusOf(code);
    }

    int endAfter(const std::vector<MeterEnd>& ends)
    {
        const std::string message = fleetMessage(ends);
        fleet_.say(message);
        if (options_.json) writeStandardOutput(fleetSummaryLine(commandName(options_.command), message, ends) + "\n");
        return exitStatusOf(fleetCode(ends));
    }

    const CliOptions& options_;
    const FleetStart& start_;
    Session fleet_;  // the fleet's own words, before and after its meters
    std::string folder_;
    std::optional<AccessPassword> accessPassword_;
    std::optional<AccessPassword> newPassword_;
};

}  // namespace

std::optional<std::filesystem::path> meterTraceOf(const std::optional<std::filesystem::path>& trace,
                                                  const std::optional<int>& port,
                                                  const std::optional<std::string>& device)
{
    if (!trace) return std::nullopt;
    std::string name = blockFileNameOf(port, device).value_or("device.dRk");
    name.erase(name.size() - 4);  // ".dRk"
    fs::path named = trace->stem();
    named += pathFromUtf8("." + name);
    named += trace->extension();
    return trace->parent_path() / named;
}

int runFleet(const CliOptions& options, const FleetStart& start) { return FleetRun(options, start).run(); }

}  // namespace taxi::cli
