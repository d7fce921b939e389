#include "journal/journal_export.h"

#include <iterator>
#include <map>

#include "data/device_data.h"
#include "journal/journal_text.h"

namespace taxi {

namespace {

// --- CSV ------------------------------------------------------------------------------------

constexpr const char* CSV_COLUMNS[] = {
    "Номер",
    "Начало (UTC)",
    "Начало (местное)",
    "Конец (UTC)",
    "Программа",
    "Версия",
    "Пользователь",
    "Компьютер",
    "Порт",
    "Устройство",
    "Команда",
    "Пароль",
    "Файл настроек",
    "SHA-256 файла",
    "Отправлены дата и время",
    "Таксометр",
    "Итог",
    "Сообщение",
    "Принятые строки",
    "Неподтвержденные строки",
    "Код завершения",
    "Изменения (было → стало)",
    "Блок до записи",
    "Отправленный блок",
    "Считанный блок",
};

std::string csvCell(const std::string& text)
{
    std::string cell = text;
    if (!cell.empty() &&
        (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@' || cell[0] == '\t' || cell[0] == '\r'))
        cell.insert(0, "'");
    if (cell.find_first_of(";\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (const char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string csvLine(const std::vector<std::string>& cells)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i == 0 ? "" : ";") + csvCell(cells[i]);
    return line + "\r\n";
}

std::string lineList(const std::vector<int>& lines)
{
    std::string text;
    for (const int line : lines) text += (text.empty() ? "" : ", ") + std::to_string(line);
    return text;
}

std::string blockText(const std::optional<JournalBlock>& block)
{
    if (!block) return {};
    std::string text;
    for (std::size_t i = 0; i < block->lines.size(); ++i) text += (i == 0 ? "" : "\n") + block->lines[i];
    return text;
}

std::string changesText(const JournalRecord& record)
{
    std::string text;
    for (const LineChange& change : record.changes)
        text += (text.empty() ? "" : "\n") + std::to_string(change.line) + ". " + change.before + " → " + change.after +
                (change.confirmed ? "" : " (не подтверждено)");
    return text;
}

// --- HTML -----------------------------------------------------------------------------------

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : oneLine(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// A list line's name and its value, apart: "Тариф 1" and "   15р00к, ...".
std::string nameOfLine(const std::string& line) { return line.substr(0, line.find(':')); }

std::string valueOfLine(const std::string& line)
{
    const std::size_t colon = line.find(':');
    return colon == std::string::npos ? line : line.substr(colon + 1);
}

// A tariff's value without the list's legend after its four amounts ("... 0р00к Движ.(1км),..."):
// the report names the amounts once, under its table. Other values stay as they are.
std::string withoutLegend(const std::string& value)
{
    static const std::string KOPECKS = "к";
    std::size_t amounts = 0;
    for (std::size_t at = value.find(KOPECKS); at != std::string::npos; at = value.find(KOPECKS, at + 1)) {
        if (at == 0 || value[at - 1] < '0' || value[at - 1] > '9') continue;
        if (++amounts == TARIFF_AMOUNTS.size()) return value.substr(0, at + KOPECKS.size());
    }
    return value;
}

bool changesSettings(RecordCommand command)
{
    return command == RecordCommand::WRITE || command == RecordCommand::RESTORE || command == RecordCommand::CLOCK ||
           command == RecordCommand::PASSWORD;
}

bool done(const JournalRecord& record) { return record.end && record.end->ending == RecordEnding::DONE; }

std::string changeItem(const std::string& name, const std::string& before, const std::string& after,
                       const std::string& note = "")
{
    return "<div class=\"change\"><span class=\"what\">" + escaped(name) + ":</span> <span class=\"old\">" +
           escaped(before) + "</span> → <span class=\"new\">" + escaped(after) + "</span>" + note + "</div>";
}

std::string noteItem(const std::string& text) { return "<div class=\"note\">" + escaped(text) + "</div>"; }

// The text with its first letter a capital, Cyrillic or Latin (UTF-8).
std::string capitalized(std::string text)
{
    if (text.empty()) return text;
    const auto first = static_cast<unsigned char>(text[0]);
    if (first >= 'a' && first <= 'z') {
        text[0] = static_cast<char>(first - ('a' - 'A'));
    } else if (text.size() > 1 && first == 0xD0 && static_cast<unsigned char>(text[1]) >= 0xB0) {
        text[1] = static_cast<char>(static_cast<unsigned char>(text[1]) - 0x20);  // а..п
    } else if (text.size() > 1 && first == 0xD1 && static_cast<unsigned char>(text[1]) <= 0x8F) {
        text[0] = static_cast<char>(0xD0);  // р..я
        text[1] = static_cast<char>(static_cast<unsigned char>(text[1]) + 0x20);
    }
    return text;
}

// What was done, as the first line of the changes: the command, and for a write its file's name.
std::string actionItem(const RecordStart& start)
{
    std::string action = capitalized(commandTextOf(start));
    if (start.settingsPath) {
        const std::string& path = *start.settingsPath;
        action += " файла «" + path.substr(path.find_last_of("/\\") + 1) + "»";
    }
    return "<div class=\"action\">" + escaped(action) + "</div>";
}

// What a record changed, a line each: "name: old → new".
std::string changeCells(const JournalRecord& record)
{
    const RecordStart& start = record.start;
    switch (start.command) {
    case RecordCommand::CLOCK:
        if (done(record)) return changeItem("Дата и время", "—", start.clockSent.value_or("неизвестно"));
        return noteItem("Дата и время не установлены" +
                        (start.clockSent ? " (отправлялись " + *start.clockSent + ")" : std::string()));
    case RecordCommand::PASSWORD: {
        const std::string kind = start.passwordKind ? passwordKindText(*start.passwordKind) : "пароль";
        return "<div class=\"action\">" + escaped(done(record) ? "Установлен " + kind : "Не установлен " + kind) +
               "</div>" + noteItem("значение пароля в журнал не записывается");
    }
    case RecordCommand::READ:
    case RecordCommand::WRITE:
    case RecordCommand::VERIFY:
    case RecordCommand::LINK_TEST:
    case RecordCommand::RESTORE: break;  // the block's lines, below
    }
    std::string cells = actionItem(start);
    if (!record.end) return cells + noteItem("Запись не завершена: что принял таксометр, неизвестно");
    if (!start.blockBefore) {
        // The meter's values before are not known: what was sent, on the lines the meter took.
        if (record.end->linesWritten.empty())
            return cells + noteItem("Прежние значения неизвестны; таксометр ничего не принял");
        cells += noteItem("Прежние значения неизвестны; записано:");
        if (!start.blockSent) return cells;
        for (const int line : record.end->linesWritten) {
            const std::string& text = start.blockSent->lines[static_cast<std::size_t>(line - 1)];
            const std::string value = withoutLegend(valueOfLine(text));
            if (value.find_first_not_of(' ') == std::string::npos) continue;  // an empty header line
            cells += changeItem(nameOfLine(text), "?", value);
        }
        return cells;
    }
    if (record.changes.empty()) return cells + noteItem("Значения не изменились");
    for (const LineChange& change : record.changes)
        cells += changeItem(nameOfLine(change.before), withoutLegend(valueOfLine(change.before)),
                            withoutLegend(valueOfLine(change.after)),
                            change.confirmed ? "" : " <span class=\"note\">(не подтверждено)</span>");
    return cells;
}

std::string whenCell(std::int64_t utcMs, const UtcOffsetAt& zone)
{
    const std::string text = dateTimeText(localTimeOf(utcMs, zone));
    return "<span class=\"when\">" + escaped(text.substr(0, 10)) + "</span><br>" + escaped(text.substr(11));
}

std::string whoCell(const RecordStart& start)
{
    std::string cell = escaped(start.osUser) + "<br>" + escaped(start.host) + "<br>";
    if (start.portNumber) cell += "COM" + std::to_string(*start.portNumber);
    if (!start.device.empty()) cell += "<div class=\"small\">" + escaped(start.device) + "</div>";
    return cell;
}

std::string endingCell(const JournalRecord& record)
{
    if (done(record)) return "<td>" + escaped(endingTextOf(record)) + "</td>";
    std::string cell = "<td class=\"failed\">" + escaped(endingTextOf(record));
    if (record.end && !record.end->message.empty()) cell += noteItem(record.end->message);
    return cell + "</td>";
}

std::string recordRow(const JournalRecord& record, const UtcOffsetAt& zone)
{
    const RecordStart& start = record.start;
    const std::string meter = meterOf(start, record.end);
    return "<tr><td>" + std::to_string(record.number) + "</td><td>" + whenCell(start.startedAtMs, zone) + "</td><td>" +
           (meter.empty() ? "<span class=\"note\">неизвестен</span>" : escaped(meter)) + "</td><td>" +
           changeCells(record) + "</td><td>" + whoCell(start) + "</td>" + endingCell(record) + "</tr>\n";
}

std::string periodText(const ReportHeading& heading, const UtcOffsetAt& zone)
{
    if (!heading.sinceMs && !heading.untilMs) return "все записи журнала";
    std::string text;
    if (heading.sinceMs) text += "с " + dateTimeText(localTimeOf(*heading.sinceMs, zone));
    if (heading.untilMs) text += (text.empty() ? "по " : " по ") + dateTimeText(localTimeOf(*heading.untilMs, zone));
    return text;
}

std::string headingTable(const ReportHeading& heading, std::size_t records, int changing, const UtcOffsetAt& zone)
{
    const ChainCheck& check = heading.check;
    std::string out = "<table class=\"heading\">\n";
    auto row = [&](const char* name, const std::string& cell) {
        out += std::string("<tr><th>") + name + "</th><td>" + cell + "</td></tr>\n";
    };
    row("Период", escaped(periodText(heading, zone)));
    row("Проверка журнала", "<span class=\"" + std::string(check.whole ? "whole" : "broken") + "\">" +
                                escaped(checkText(check)) + "</span>");
    if (!check.lastHash.empty())
        row("Последнее звено цепочки", "№ " + std::to_string(check.links) + ", SHA-256 <span class=\"hash\">" +
                                           escaped(check.lastHash) + "</span>");
    row("Составлен",
        escaped(dateTimeText(localTimeOf(heading.madeAtMs, zone)) + " (" + offsetText(zone(heading.madeAtMs)) + ")"));
    row("Программа", escaped(heading.program));
    row("Файл журнала", escaped(heading.journalPath));
    row("Записей за период", std::to_string(records) + ", из них изменений настроек " + std::to_string(changing));
    return out + "</table>\n";
}

constexpr const char* STYLE = R"css(
@page { size: A4 portrait; margin: 14mm 12mm 16mm 12mm; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 9pt; color: #000;
       margin: 0 auto; max-width: 186mm; }
h1 { font-size: 15pt; margin: 0 0 3mm 0; }
h2 { font-size: 11.5pt; margin: 6mm 0 2mm 0; }
table { width: 100%; border-collapse: collapse; }
th, td { border: 0.3mm solid #666; padding: 1mm 1.4mm; vertical-align: top; text-align: left;
         overflow-wrap: break-word; }
th { background: #e8e8e8; font-weight: bold; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
table.heading th { width: 44mm; background: #f2f2f2; }
table.changes { table-layout: fixed; font-size: 8.5pt; }
.whole { color: #075b07; font-weight: bold; }
.broken { color: #a00000; font-weight: bold; }
.hash { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 7.5pt; overflow-wrap: anywhere; }
.change { margin: 0 0 0.6mm 0; }
.what { font-weight: bold; }
.action { font-weight: bold; margin: 0 0 0.8mm 0; }
.when { white-space: nowrap; }
.old { color: #555; }
.note { color: #555; font-style: italic; }
.small { font-size: 7.5pt; color: #333; overflow-wrap: anywhere; }
.failed { color: #a00000; }
p.explain { font-size: 8pt; color: #333; margin: 2mm 0 0 0; }
)css";

}  // namespace

std::string csvHeader()
{
    std::vector<std::string> names(std::begin(CSV_COLUMNS), std::end(CSV_COLUMNS));
    return "\xEF\xBB\xBF" + csvLine(names);
}

std::string csvRow(const JournalRecord& record, const UtcOffsetAt& zone)
{
    const RecordStart& start = record.start;
    const std::optional<RecordEnd>& end = record.end;
    return csvLine({
        std::to_string(record.number),
        utcText(start.startedAtMs),
        dateTimeText(localTimeOf(start.startedAtMs, zone)),
        end ? utcText(end->endedAtMs) : "",
        start.program,
        start.programVersion,
        start.osUser,
        start.host,
        start.portNumber ? "COM" + std::to_string(*start.portNumber) : "",
        start.device,
        commandText(start.command),
        start.passwordKind ? passwordKindText(*start.passwordKind) : "",
        start.settingsPath.value_or(""),
        start.settingsSha256.value_or(""),
        start.clockSent.value_or(""),
        meterOf(start, end),
        endingTextOf(record),
        end ? end->message : "",
        end ? lineList(end->linesWritten) : "",
        end ? lineList(end->linesUnconfirmed) : "",
        end && end->exitCode ? std::to_string(*end->exitCode) : "",
        changesText(record),
        blockText(start.blockBefore),
        blockText(start.blockSent),
        end ? blockText(end->blockRead) : "",
    });
}

HtmlReport::HtmlReport(UtcOffsetAt zone) : zone_(std::move(zone)) {}

void HtmlReport::add(const JournalRecord& record)
{
    ++records_;
    if (changesSettings(record.start.command)) {
        ++changing_;
        rows_ += recordRow(record, zone_);
    } else {
        ++others_[commandTextOf(record.start)];
    }
}

std::string htmlReport(const ReportHeading& heading, const std::vector<JournalRecord>& records, const UtcOffsetAt& zone)
{
    HtmlReport report(zone);
    for (const JournalRecord& record : records) report.add(record);
    return report.finish(heading);
}

std::string htmlReportFailure(const ReportHeading& heading, const std::string& failure, const UtcOffsetAt& zone)
{
    return "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>Журнал работ с таксометрами</title>\n<style>" +
           std::string(STYLE) +
           "</style>\n</head>\n<body>\n<h1>Журнал работ с таксометрами</h1>\n<p class=\"failed\">Отчет не составлен: " +
           escaped(failure) + "</p>\n<table class=\"heading\">\n<tr><th>Составлен</th><td>" +
           escaped(dateTimeText(localTimeOf(heading.madeAtMs, zone)) + " (" + offsetText(zone(heading.madeAtMs)) +
                   ")") +
           "</td></tr>\n<tr><th>Программа</th><td>" + escaped(heading.program) +
           "</td></tr>\n<tr><th>Файл журнала</th><td>" + escaped(heading.journalPath) +
           "</td></tr>\n</table>\n</body>\n</html>\n";
}

std::string HtmlReport::finish(const ReportHeading& heading) const
{
    const UtcOffsetAt& zone = zone_;
    const std::string& rows = rows_;
    const std::map<std::string, int>& others = others_;
    std::string out = "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<title>Журнал работ с таксометрами</title>\n<style>" +
                      std::string(STYLE) + "</style>\n</head>\n<body>\n<h1>Журнал работ с таксометрами</h1>\n";
    out += headingTable(heading, records_, changing_, zone);
    out += "<h2>Изменения настроек таксометров</h2>\n";
    if (rows.empty()) {
        out += "<p>За период изменений не было.</p>\n";
    } else {
        out += "<table class=\"changes\">\n<colgroup><col style=\"width:9mm\"><col style=\"width:19mm\">"
               "<col style=\"width:26mm\"><col><col style=\"width:27mm\"><col style=\"width:34mm\"></colgroup>\n"
               "<thead><tr><th>№</th><th>Дата, время</th><th>Таксометр</th><th>Что сделано: было → стало</th>"
               "<th>Кто, где, порт</th><th>Итог</th></tr></thead>\n<tbody>\n" +
               rows + "</tbody>\n</table>\n";
        out += "<p class=\"explain\">Тариф: движение (за 1 км), стоянка (за 1 час), посадка, заказ. Таксометр — по "
               "строке клише 1 его блока настроек.</p>\n";
    }
    if (!others.empty()) {
        out += "<h2>Прочие обмены с таксометрами</h2>\n<table class=\"others\">\n"
               "<thead><tr><th>Действие</th><th>Записей</th></tr></thead>\n<tbody>\n";
        for (const auto& [command, count] : others)
            out += "<tr><td>" + escaped(command) + "</td><td>" + std::to_string(count) + "</td></tr>\n";
        out += "</tbody>\n</table>\n";
    }
    out += "<p class=\"explain\">Журнал ведет программа taxiprog: запись открывается до первого кадра обмена с "
           "таксометром и закрывается его итогом. Каждое открытие и закрытие записи — звено цепочки: оно хранит "
           "SHA-256 предыдущего звена и своих полей, так что изменение или удаление записи в файле журнала "
           "обнаруживает проверка (taxiprog-cli journal check); последнее звено, напечатанное выше, позволяет "
           "позже убедиться, что записи не были и отрезаны с конца. Время — местное, по часам компьютера, на "
           "котором составлен отчет. Пароли в журнал не записываются.</p>\n</body>\n</html>\n";
    return out;
}

}  // namespace taxi
