#include "sim/sim_options.h"

#include <filesystem>

#include "data/prompt_rules.h"
#include "files/settings_file.h"

namespace taxi::sim {

// By the rules of the program's password field, so that the simulator takes what it can send.
std::optional<AccessPassword> passwordFromDigits(const std::string& digits)
{
    if (!passwordTextFitsField(digits)) return std::nullopt;
    const PasswordEntry entry = readPasswordField(digits);
    return AccessPassword{entry.value, entry.digitCount};
}

bool parseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 < args.size()) return args[++i];
            error = name + " needs a value";
            return std::nullopt;
        };
        auto password = [&](AccessPassword& into) {
            const std::optional<std::string> text = value();
            if (!text) return false;
            const std::optional<AccessPassword> parsed = passwordFromDigits(*text);
            if (!parsed) error = name + " takes up to six digits, not \"" + *text + "\"";
            if (parsed) into = *parsed;
            return parsed.has_value();
        };
        auto text = [&](std::optional<std::string>& into) {
            into = value();
            return into.has_value();
        };
        bool ok = true;
        if (name == "--help" || name == "-h")
            options.help = true;
        else if (name == "--shift-open")
            options.shiftOpen = true;
        else if (name == "--link")
            ok = text(options.linkPath);
        else if (name == "--settings")
            ok = text(options.settingsFile);
        else if (name == "--log")
            ok = text(options.logFile);
        else if (name == "--replay")
            ok = text(options.replayFile);
        else if (name == "--taximeter-password")
            ok = password(options.taximeterPassword);
        else if (name == "--shift-password")
            ok = password(options.shiftPassword);
        else if (name == "--admin-password")
            ok = password(options.adminPassword);
        else if (name == "--fault") {
            const std::optional<std::string> fault = value();
            ok = fault.has_value();
            if (fault) options.faults.push_back(*fault);
        } else {
            error = "unknown option: " + args[i];
            ok = false;
        }
        if (!ok) return false;
        if (name != "--help" && name != "-h" && name != "--link" && name != "--log" && name != "--replay")
            options.meterOptionsGiven = true;
    }
    if (options.replayFile && options.meterOptionsGiven) {
        error = "--replay plays the trace's meter: it goes with --link and --log only";
        return false;
    }
    return true;
}

std::string simHelp()
{
    return "Usage: taxiprog-sim [OPTION]...\n"
           "Serves a simulated taximeter on a pseudo-terminal. The first line of output is the\n"
           "terminal's path; the program connects to it (or to the --link path) as its serial port.\n"
           "Stops on SIGINT, SIGTERM or the end of its input, removing the link.\n"
           "\n"
           "  --link PATH                 make PATH a symbolic link to the terminal\n"
           "  --taximeter-password DIGITS the access password every request must carry\n"
           "                              (default: empty, value 0 with 0 digits)\n"
           "  --shift-password DIGITS     the shift-report password (default empty)\n"
           "  --admin-password DIGITS     the administrator password (default empty)\n"
           "  --shift-open                start with the shift open\n"
           "  --settings FILE             start from the settings block of this settings file\n"
           "                              (default: a recognisable block of its own)\n"
           "  --fault NAME[=VALUE]        switch on a fault; may be repeated:\n" +
           faultHelp() +
           "  --log FILE                  write the traffic in hex to FILE\n"
           "  --replay FILE               play the meter of a line trace (TAXIPROG_TRACE=FILE):\n"
           "                              each request matched with the trace's next one and\n"
           "                              answered with what the trace's program read after it;\n"
           "                              exit status 1 when the client asked for anything else\n"
           "  --help                      show this text\n"
           "\n"
           "Passwords are given as typed: 007 is the value 7 with 3 digits.\n";
}

bool prepareMeter(const SimOptions& options, SimulatedMeter& meter, std::string& error)
{
    meter.state.taximeterPassword = options.taximeterPassword;
    meter.state.shiftPassword = options.shiftPassword;
    meter.state.adminPassword = options.adminPassword;
    meter.state.shiftOpen = options.shiftOpen;
    if (options.settingsFile) {
        std::error_code ignored;
        DeviceData block{};
        if (!std::filesystem::is_regular_file(*options.settingsFile, ignored) ||
            !loadSettings(block, *options.settingsFile)) {
            error = "cannot load the settings file " + *options.settingsFile;
            return false;
        }
        meter.state.block = block;
    }
    for (const std::string& fault : options.faults)
        if (!setFault(meter.faults, meter.state, fault, error)) return false;
    return true;
}

}  // namespace taxi::sim
