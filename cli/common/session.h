// What every command works with: its options, the terminal host of the engine, the
// password sources, the port it uses, and where its words go; and the steps the commands share.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/common/cli_options.h"
#include "cli/meter/console_exchange.h"
#include "cli/common/exit_codes.h"
#include "cli/common/json_text.h"
#include "cli/common/password_source.h"
#include "data/block_compare.h"
#include "data/device_data.h"
#include "files/written_form.h"
#include "journal/exchange_journal.h"

namespace taxi::cli {

// How a command ended, for the exit status and the --json summary.
struct Outcome {
    ExitCode code = ExitCode::SUCCESS;
    Json fields = Json::object();  // the summary's members besides command, result and message
};

// The port of the command's exchanges, as its messages and its JSON name it.
struct PortChoice {
    std::optional<int> number;          // 1..4; nothing for a device named with --device
    std::optional<std::string> device;  // the device behind it; nothing when there is none

    // "COM2 (/dev/ttyUSB1)", "COM2" when no device stands behind it, the device alone for --device.
    std::string label() const;
    Json json() const;  // {"number": 2, "device": "/dev/ttyUSB1"}
};

// What kind of line a session says: a message (the one a window would show in a box), a line
// more about it, or a line of the command's output.
enum class SessionLine { MESSAGE, MORE, OUTPUT };

class Session {
public:
    Session(const CliOptions& options, ConsoleIo io, PasswordSources passwords);

    const CliOptions& options;
    ConsoleIo io;
    PasswordSources passwords;
    CoreRecords core;                // what the command's exchanges work on
    std::optional<PortChoice> port;  // from the moment the command chose it
    std::string reason;              // why it failed, in words: a port's or a file's reason
    // Where the command's exchanges are recorded (none with --no-journal, or in tests), and
    // whether the one warning of a journal that took no record has been given.
    ExchangeJournal journal = ExchangeJournal::none();
    bool journalWarned = false;
    // The part of the one progress bar the next exchange fills (positions 0..100).
    std::function<void(int from, int to)> spanProgress = [](int, int) {};
    // A fleet's meter: its lines go to the fleet's view instead of the streams.
    std::function<void(SessionLine kind, const std::string& text)> lines;
    // A fleet's meters share the passwords taken once for all of them.
    std::optional<AccessPassword> sharedAccessPassword;
    std::optional<AccessPassword> sharedNewPassword;

    // A line of the command's output: standard output, or standard error with --json,
    // whose standard output is the one summary line.
    void print(const std::string& text) const;
    // A message, as the window program shows it in a box: on standard error after the tool's
    // name and the port, and the summary's message.
    void say(const std::string& text);
    // A line more about the last message, on standard error in the same form.
    void explain(const std::string& text) const;
    const std::string& lastMessage() const { return lastMessage_; }

private:
    void emit(SessionLine kind, const std::string& text) const;

    std::string lastMessage_;
};

// The message said and the code, for a command that ends here.
Outcome endWith(Session& session, ExitCode code, const std::string& message);

// A settings file that exists and loads; otherwise the message, the reason and bad usage in
// outcome. problems, when given, gets its keys that are not as the program writes them.
std::optional<DeviceData> loadSettingsFile(Session& session, const std::string& path, Outcome& outcome,
                                           std::vector<KeyProblem>* problems = nullptr);

// The same for a file whose block is to reach the meter, or be held against it. The tool has no
// eyes, so it takes the file only as the window program's editors and save could have made it:
// one with any key not as the program writes it (keysNotAsWritten) is refused, each such key
// named with its value and what the load would make of it, before anything reaches the line;
// and so is one without a single settings key (empty, or a file of something else).
// sha256, when given, gets the SHA-256 of the file's bytes as they were read and loaded.
std::optional<DeviceData> loadFileForTheMeter(Session& session, const std::string& path, Outcome& outcome,
                                              std::string* sha256 = nullptr);

// The keys not as written, as the JSON summary lists them.
Json keyProblemsJson(const std::vector<KeyProblem>& problems);

// The password of a choice; nothing, with the outcome set, when the choice was cancelled or refused.
std::optional<AccessPassword> chosenPassword(Session& session, const PasswordChoice& choice, Outcome& outcome);

// The access password for the next exchange; false, with outcome set, when there is none.
bool takeAccessPassword(Session& session, Outcome& outcome);

// The port or the device of the command line, port 1 when it names neither, on the line.
PortChoice portChoiceOf(const CliOptions& options, const SerialLine& line);

// That becomes the exchange's port.
void choosePort(Session& session);

// How an exchange ended, presented: the code of its ending, and what the window program shows
// after its exchange window (the message of the ending the engine has said already).
Outcome exchangeOutcome(Session& session, const ExchangeResult& result);

// Why the port did not open, from the open itself, on standard error and as the reason.
void explainPortRefusal(Session& session, const std::string& failure);

// Reads the meter's block; nothing, with outcome set, when the read fails or the meter
// answers with anything but the block (a wrong password). result, when given, gets the exchange's.
std::optional<DeviceData> readMeterBlock(Session& session, Outcome& outcome, ExchangeResult* result = nullptr);

struct Sides {
    std::string firstName;  // in the text: "таксометр", or the first file's name
    std::string secondName;
    const char* firstKey;  // in the JSON: "meter" or "a"
    const char* secondKey;
};

// The two blocks compared by list line: the differing lines printed, the code 1 when any.
Outcome compareBlocks(Session& session, const DeviceData& first, const DeviceData& second, const Sides& sides,
                      const std::string& sameText, const std::string& differentText);

}  // namespace taxi::cli
