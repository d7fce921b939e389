#include "cli/json_text.h"

#include "data/code_pages.h"

namespace taxi::cli {

Json blockJson(const DeviceData& block)
{
    Json headerLines = Json::array();
    for (int i = 0; i < HEADER_LINE_COUNT; ++i)
        headerLines.push_back(oemToUtf8(trimTrailingBlanks(headerLineText(block, i))));
    Json tariffs = Json::array();
    for (const TariffRecord& r : block.tariffs) {
        Json amounts = Json::object();
        for (const TariffAmount& amount : TARIFF_AMOUNTS) amounts[amount.key] = r.*amount.field;
        tariffs.push_back(amounts);
    }
    return {{"headerLines", headerLines},
            {"tariffs", tariffs},
            {"switchOnTimes", {block.switchOnTimes[0], block.switchOnTimes[1]}},
            {"pulsesPerKm", block.pulsesPerKm}};
}

Json differencesJson(const std::vector<LineDifference>& differences, SideNames sides)
{
    Json out = Json::array();
    for (const LineDifference& d : differences) {
        Json difference = {{"line", d.index + 1}, {sides.first, d.first}, {sides.second, d.second}};
        // Two lines that print alike are told apart by their bytes.
        if (!d.firstBytes.empty() || !d.secondBytes.empty()) {
            // Both members are added when either side has bytes, so a reader finds both or
            // neither.
            difference[std::string(sides.first) + "Bytes"] = d.firstBytes;
            difference[std::string(sides.second) + "Bytes"] = d.secondBytes;
        }
        out.push_back(std::move(difference));
    }
    return out;
}

// Indent -1 keeps the text on one line; the library's default error handler would throw on invalid
// UTF-8.
std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string summaryLine(const Summary& summary)
{
    Json line = {{"command", summary.command}, {"result", summary.result}, {"message", summary.message}};
    // Put in even when the command compared nothing, as an empty array, and skipped in the loop
    // below. A field named command, result or message would overwrite that member.
    line["differences"] = summary.fields.contains("differences") ? summary.fields.at("differences") : Json::array();
    for (const auto& [key, value] : summary.fields.items())
        if (key != "differences") line[key] = value;
    return jsonText(line);
}

}  // namespace taxi::cli
