// A fleet's exit code, message and JSON from its meters' endings.
#include "cli/fleet/fleet_summary.h"

#include <algorithm>

namespace taxi::cli {

// Gives the index, not the meter, so that callers can read whichever field they need. The exit
// code and the JSON's "firstFailed" both rest on this one search and so speak of the same meter.
// Every code but SUCCESS counts as failed, DIFFERENCES too.
std::optional<std::size_t> firstFailed(const std::vector<MeterEnd>& meters)
{
    const auto failed =
        std::find_if(meters.begin(), meters.end(), [](const MeterEnd& m) { return m.code != ExitCode::SUCCESS; });
    if (failed == meters.end()) return std::nullopt;
    return static_cast<std::size_t>(failed - meters.begin());
}

ExitCode fleetCode(const std::vector<MeterEnd>& meters)
{
    const std::optional<std::size_t> first = firstFailed(meters);
    // An empty list also comes out as SUCCESS, so a fleet without meters has to be ended before
    // this is asked, as run() does with PORT_CLOSED.
    return first ? meters[*first].code : ExitCode::SUCCESS;
}

std::string fleetMessage(const std::vector<MeterEnd>& meters)
{
    std::string failed;
    std::size_t ok = 0;
    for (const MeterEnd& m : meters) {
        if (m.code == ExitCode::SUCCESS) {
            ++ok;
            continue;
        }
        failed += (failed.empty() ? "" : ", ") + m.label;
    }
    std::string message = "Успешно: " + std::to_string(ok) + " из " + std::to_string(meters.size());
    return failed.empty() ? message : message + "; не успешно: " + failed;
}

std::string fleetSummaryLine(const std::string& command, const std::string& message,
                             const std::vector<MeterEnd>& meters)
{
    Json list = Json::array();
    for (const MeterEnd& m : meters) list.push_back(m.summary);
    const std::optional<std::size_t> first = firstFailed(meters);
    // Null also when the failed meter's summary has no "port", so null alone does not mean
    // success; "result" tells that.
    const Json firstPort =
        first && meters[*first].summary.contains("port") ? meters[*first].summary.at("port") : Json(nullptr);
    return jsonText({{"command", command},
                     {"result", resultWord(fleetCode(meters))},
                     {"message", message},
                     {"meters", std::move(list)},
                     {"firstFailed", firstPort}});
}

// The code is passed in because there are no ends to work it out from: fleetCode of an empty list
// would say SUCCESS.
std::string fleetSummaryLine(const std::string& command, ExitCode code, const std::string& message)
{
    return jsonText({{"command", command},
                     {"result", resultWord(code)},
                     {"message", message},
                     {"meters", Json::array()},
                     {"firstFailed", nullptr}});
}

}  // namespace taxi::cli
