// What a fleet ends with: its exit code from its meters' codes, its message, and its one line
// of JSON, which holds each meter's summary as the single-meter command would print it.
//
//     {"command":"write","result":"different","message":"Успешно: 1 из 4; …",
//      "meters":[{"command":"write","result":"ok",…,"port":{"number":1,"device":"/dev/ttyUSB0"}},…],
//      "firstFailed":{"number":2,"device":"/dev/ttyUSB1"}}
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/common/exit_codes.h"
#include "cli/common/json_text.h"

namespace taxi::cli {

struct MeterEnd {
    std::string label;  // the port as the messages name it
    ExitCode code = ExitCode::SUCCESS;
    Json summary;  // as the single-meter command prints it
};

// The first meter, in the order given, that did not end ok; nothing when every one did.
std::optional<std::size_t> firstFailed(const std::vector<MeterEnd>& meters);

// 0 when every meter ended ok; otherwise the code of the first meter that did not.
ExitCode fleetCode(const std::vector<MeterEnd>& meters);

// "Успешно: 3 из 4; не успешно: COM2 (/dev/ttyUSB1)".
std::string fleetMessage(const std::vector<MeterEnd>& meters);

// The line: command, result (the word of fleetCode), message, the meters' summaries in the order
// given, and firstFailed (that meter's "port", null when every one ended ok).
std::string fleetSummaryLine(const std::string& command, const std::string& message,
                             const std::vector<MeterEnd>& meters);

// The same for a fleet that ended before any meter ran (a bad file, a cancelled password): no meters.
std::string fleetSummaryLine(const std::string& command, ExitCode code, const std::string& message);

}  // namespace taxi::cli
