#include "cli/common/json_text.h"

#include "data/block_fields.h"
#include "data/code_pages.h"

namespace taxi::cli {

namespace {

Json entryJson(const DeviceData& block, const BlockField& field, int entry)
{
    switch (field.kind) {
    case FieldKind::HEADER_LINE: return oemToUtf8(trimTrailingBlanks(headerLineText(block, entry)));
    case FieldKind::TARIFF: {
        Json amounts = Json::object();
        for (const TariffAmount& amount : TARIFF_AMOUNTS) amounts[amount.key] = block.tariffs[entry].*amount.field;
        return amounts;
    }
    case FieldKind::SWITCH_ON_TIME:
    case FieldKind::WHOLE_NUMBER: return field.numbers.read(block, entry);
    }
    return nullptr;
}

}  // namespace

Json blockJson(const DeviceData& block)
{
    Json out = Json::object();
    for (const BlockField* field : BLOCK_FIELDS) {
        if (field->count == 1) {
            out[field->jsonMember] = entryJson(block, *field, 0);
            continue;
        }
        Json entries = Json::array();
        for (int entry = 0; entry < field->count; ++entry) entries.push_back(entryJson(block, *field, entry));
        out[field->jsonMember] = std::move(entries);
    }
    return out;
}

Json differencesJson(const std::vector<LineDifference>& differences, SideNames sides)
{
    Json out = Json::array();
    for (const LineDifference& d : differences) {
        Json difference = {{"line", d.index + 1}, {sides.first, d.first}, {sides.second, d.second}};
        // Two lines that print alike are told apart by their bytes.
        if (!d.firstBytes.empty() || !d.secondBytes.empty()) {
            difference[std::string(sides.first) + "Bytes"] = d.firstBytes;
            difference[std::string(sides.second) + "Bytes"] = d.secondBytes;
        }
        out.push_back(std::move(difference));
    }
    return out;
}

std::string jsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json summaryJson(const Summary& summary)
{
    Json line = {{"command", summary.command}, {"result", summary.result}, {"message", summary.message}};
    line["differences"] = summary.fields.contains("differences") ? summary.fields.at("differences") : Json::array();
    for (const auto& [key, value] : summary.fields.items())
        if (key != "differences") line[key] = value;
    return line;
}

std::string summaryLine(const Summary& summary) { return jsonText(summaryJson(summary)); }

}  // namespace taxi::cli
