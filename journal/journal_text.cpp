#include "journal/journal_text.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace taxi {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// Characters, not bytes: what a terminal's columns take for the texts here (Cyrillic, Latin).
std::size_t columnsOf(const std::string& text)
{
    std::size_t columns = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
    return columns;
}

std::string padded(const std::string& text, std::size_t columns)
{
    const std::size_t taken = columnsOf(text);
    return taken >= columns ? text : text + std::string(columns - taken, ' ');
}

std::string twoDigits(int line)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", line);
    return text;
}

std::string lineNumbers(const std::vector<int>& lines)
{
    std::string text;
    for (const int line : lines) text += (text.empty() ? "" : ", ") + twoDigits(line);
    return text;
}

bool changesLines(RecordCommand command)
{
    return command == RecordCommand::WRITE || command == RecordCommand::RESTORE;
}

std::string localText(std::int64_t utcMs, const UtcOffsetAt& zone) { return dateTimeText(localTimeOf(utcMs, zone)); }

std::string localTextWithZone(std::int64_t utcMs, const UtcOffsetAt& zone)
{
    return localText(utcMs, zone) + " (" + offsetText(zone(utcMs)) + ")";
}

void field(std::string& out, const char* name, const std::string& value)
{
    out += "  " + padded(std::string(name) + ":", 24) + oneLine(value) + "\n";
}

void blockLines(std::string& out, const char* title, const JournalBlock& block)
{
    out += std::string("  ") + title + ":\n";
    for (std::size_t i = 0; i < block.lines.size(); ++i)
        out += "    " + twoDigits(static_cast<int>(i) + 1) + ". " + oneLine(block.lines[i]) + "\n";
}

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json blockJson(const std::optional<JournalBlock>& block)
{
    if (!block) return nullptr;
    Json lines = Json::array();
    for (const std::string& line : block->lines) lines.push_back(line);
    return lines;
}

}  // namespace

std::string oneLine(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            out += "; ";
        } else if (byte == '\r') {
            continue;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += REPLACEMENT;
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out += REPLACEMENT;  // a C1 control character, which some terminals obey
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string portText(const RecordStart& start)
{
    if (!start.portNumber) return start.device;
    const std::string name = "COM" + std::to_string(*start.portNumber);
    return start.device.empty() || start.device == name ? name : name + " (" + start.device + ")";
}

std::string commandTextOf(const RecordStart& start)
{
    if (start.command == RecordCommand::PASSWORD && start.passwordKind) return passwordKindText(*start.passwordKind);
    return commandText(start.command);
}

std::string endingTextOf(const JournalRecord& record)
{
    return record.end ? endingText(record.end->ending) : UNFINISHED_TEXT;
}

std::string changesSummary(const JournalRecord& record)
{
    if (!changesLines(record.start.command)) return {};
    if (!record.start.blockBefore) return "прежние значения неизвестны";
    if (!record.end) return {};
    if (record.changes.empty()) return "без изменений";
    std::vector<int> lines;
    for (const LineChange& change : record.changes) lines.push_back(change.line);
    return (lines.size() == 1 ? "строка " : "строки ") + lineNumbers(lines);
}

// The list's port column: COMn alone, so that devices of every length keep the columns in line
// (a record shown whole names its device too); the device where the meter was named by it alone.
std::string portColumnText(const RecordStart& start)
{
    return start.portNumber ? "COM" + std::to_string(*start.portNumber) : start.device;
}

std::string recordLine(const JournalRecord& record, const UtcOffsetAt& zone)
{
    char number[32];
    std::snprintf(number, sizeof number, "%6lld", static_cast<long long>(record.number));
    std::string line = std::string(number) + "  " + localText(record.start.startedAtMs, zone) + "  " +
                       padded(oneLine(portColumnText(record.start)), 6) + "  " +
                       padded(commandTextOf(record.start), 22) + "  " +
                       padded(oneLine(meterOf(record.start, record.end)), 24) + "  " +
                       padded(endingTextOf(record), 18) + "  " + changesSummary(record);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string recordDetails(const JournalRecord& record, const UtcOffsetAt& zone)
{
    const RecordStart& start = record.start;
    std::string out = "Запись " + std::to_string(record.number) + "\n";
    field(out, "Начало", localTextWithZone(start.startedAtMs, zone) + ", " + utcText(start.startedAtMs));
    field(out, "Конец",
          record.end ? localTextWithZone(record.end->endedAtMs, zone) + ", " + utcText(record.end->endedAtMs)
                     : UNFINISHED_TEXT);
    field(out, "Программа", start.program + " " + start.programVersion);
    field(out, "Пользователь", start.osUser + " на компьютере " + start.host);
    field(out, "Порт", portText(start));
    field(out, "Команда", commandTextOf(start));
    const std::string meter = meterOf(start, record.end);
    if (!meter.empty()) field(out, "Таксометр", meter);
    if (start.settingsPath) field(out, "Файл настроек", *start.settingsPath);
    if (start.settingsSha256) field(out, "SHA-256 файла", *start.settingsSha256);
    if (start.clockSent) field(out, "Отправлены дата и время", *start.clockSent);
    if (record.end) {
        const RecordEnd& end = *record.end;
        field(out, "Итог", endingText(end.ending));
        if (!end.message.empty()) field(out, "Сообщение", end.message);
        if (!end.linesWritten.empty()) field(out, "Принятые строки", lineNumbers(end.linesWritten));
        if (!end.linesUnconfirmed.empty()) field(out, "Неподтвержденные строки", lineNumbers(end.linesUnconfirmed));
        if (end.exitCode) field(out, "Код завершения", std::to_string(*end.exitCode));
    } else {
        field(out, "Итог", UNFINISHED_TEXT);
    }
    if (changesLines(start.command)) {
        if (!start.blockBefore) {
            out += "  Изменения: прежние значения неизвестны\n";
        } else if (record.end) {
            out += record.changes.empty() ? "  Изменения: нет\n" : "  Изменения:\n";
            for (const LineChange& change : record.changes)
                out += "    " + twoDigits(change.line) + ". было:  " + oneLine(change.before) + "\n        стало: " +
                       oneLine(change.after) + (change.confirmed ? "" : " (не подтверждено)") + "\n";
        }
    }
    if (start.blockBefore) blockLines(out, "Блок до записи", *start.blockBefore);
    if (start.blockSent) blockLines(out, "Отправленный блок", *start.blockSent);
    if (record.end && record.end->blockRead) blockLines(out, "Считанный блок", *record.end->blockRead);
    return out;
}

std::string recordJson(const JournalRecord& record)
{
    const RecordStart& start = record.start;
    Json out = {
        {"number", record.number},
        {"finished", record.end.has_value()},
        {"startedAt", utcText(start.startedAtMs)},
        {"startedAtMs", start.startedAtMs},
        {"endedAt", record.end ? Json(utcText(record.end->endedAtMs)) : Json(nullptr)},
        {"endedAtMs", record.end ? Json(record.end->endedAtMs) : Json(nullptr)},
        {"program", start.program},
        {"programVersion", start.programVersion},
        {"user", start.osUser},
        {"host", start.host},
        {"port", {{"number", start.portNumber ? Json(*start.portNumber) : Json(nullptr)}, {"device", start.device}}},
        {"command", commandWord(start.command)},
        {"passwordKind", start.passwordKind ? Json(passwordKindWord(*start.passwordKind)) : Json(nullptr)},
        {"settingsFile", optionalText(start.settingsPath)},
        {"settingsSha256", optionalText(start.settingsSha256)},
        {"clockSent", optionalText(start.clockSent)},
        {"meter", meterOf(start, record.end)},
        {"blockSent", blockJson(start.blockSent)},
        {"blockBefore", blockJson(start.blockBefore)},
        {"blockRead", record.end ? blockJson(record.end->blockRead) : Json(nullptr)}};
    Json changes = Json::array();
    for (const LineChange& change : record.changes)
        changes.push_back({{"line", change.line},
                           {"before", change.before},
                           {"after", change.after},
                           {"confirmed", change.confirmed}});
    out["changes"] = changes;
    if (record.end) {
        const RecordEnd& end = *record.end;
        out["ending"] = endingWord(end.ending);
        out["message"] = end.message;
        out["linesWritten"] = end.linesWritten;
        out["linesUnconfirmed"] = end.linesUnconfirmed;
        out["exitCode"] = end.exitCode ? Json(*end.exitCode) : Json(nullptr);
    } else {
        for (const char* member : {"ending", "message", "linesWritten", "linesUnconfirmed", "exitCode"})
            out[member] = nullptr;
    }
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string checkText(const ChainCheck& check)
{
    if (!check.whole) return "Журнал поврежден: " + check.problem;
    std::string text = "Журнал цел: записей " + std::to_string(check.records);
    if (check.unfinished > 0) text += ", из них не завершено " + std::to_string(check.unfinished);
    return text;
}

std::string checkJson(const ChainCheck& check)
{
    const Json out = {{"whole", check.whole},
                      {"records", check.records},
                      {"unfinished", check.unfinished},
                      {"links", check.links},
                      {"lastHash", check.lastHash.empty() ? Json(nullptr) : Json(check.lastHash)},
                      {"firstBadRecord", check.firstBadRecord ? Json(*check.firstBadRecord) : Json(nullptr)},
                      {"problem", check.problem.empty() ? Json(nullptr) : Json(check.problem)}};
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace taxi
