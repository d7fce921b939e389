#include "cli/json_text.h"

#include <cstdio>

#include "data/code_pages.h"

namespace taxi::cli {

std::string jsonString(std::string_view utf8)
{
    std::string out = "\"";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string blockJson(const DeviceData& block)
{
    std::string out = "{\"headerLines\":[";
    for (int i = 0; i < HEADER_LINE_COUNT; ++i) {
        if (i > 0) out += ",";
        out += jsonString(oemToUtf8(trimTrailingBlanks(headerLineText(block, i))));
    }
    out += "],\"tariffs\":[";
    for (int t = 0; t < TARIFF_COUNT; ++t) {
        const TariffRecord& r = block.tariffs[t];
        if (t > 0) out += ",";
        out += "{\"MOV\":" + std::to_string(r.MOV) + ",\"STOP\":" + std::to_string(r.STOP) +
               ",\"SET\":" + std::to_string(r.SET) + ",\"ABON\":" + std::to_string(r.ABON) + "}";
    }
    out += "],\"switchOnTimes\":[" + std::to_string(block.switchOnTimes[0]) + "," +
           std::to_string(block.switchOnTimes[1]) + "],\"pulsesPerKm\":" + std::to_string(block.pulsesPerKm) + "}";
    return out;
}

std::string differencesJson(const std::vector<LineDifference>& differences, SideNames sides)
{
    std::string out = "[";
    for (const LineDifference& d : differences) {
        if (out.size() > 1) out += ",";
        out += "{\"line\":" + std::to_string(d.index + 1) + ",\"" + sides.first + "\":" + jsonString(d.first) + ",\"" +
               sides.second + "\":" + jsonString(d.second) + "}";
    }
    return out + "]";
}

std::string summaryJson(const Summary& summary)
{
    return "{\"command\":" + jsonString(summary.command) + ",\"result\":" + jsonString(summary.result) +
           ",\"message\":" + jsonString(summary.message) +
           ",\"differences\":" + (summary.differences.empty() ? std::string("[]") : summary.differences) +
           summary.extraFields + "}";
}

}  // namespace taxi::cli
