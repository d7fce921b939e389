#include "journal/journal_export.h"

#include <iterator>
#include <map>

#include "journal/journal_text.h"

namespace taxi {

namespace {

// --- CSV ------------------------------------------------------------------------------------

constexpr const char* CSV_COLUMNS[] = {
    "Номер",           "Начало (UTC)",    "Начало (местное)",      "Конец (UTC)",       "Программа",
    "Версия",          "Пользователь",    "Компьютер",             "Порт",              "Устройство",
    "Команда",         "Пароль",          "Файл настроек",         "SHA-256 файла",     "Отправлены дата и время",
    "Таксометр",       "Итог",            "Сообщение",             "Принятые строки",   "Неподтвержденные строки",
    "Код завершения",  "Изменения (было → стало)", "Блок до записи", "Отправленный блок", "Считанный блок",
};

std::string csvCell(const std::string& text)
{
    std::string cell = text;
    if (!cell.empty() && (cell[0] == '=' || cell[0] == '+' || cell[0] == '-' || cell[0] == '@' || cell[0] == '\t' ||
                          cell[0] == '\r'))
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

// A list line's value without the name in front ("Тариф 1:   10р00к, ..." gives the amounts).
std::string valueOfLine(const std::string& line)
{
    const std::size_t colon = line.find(':');
    return colon == std::string::npos ? line : line.substr(colon + 1);
}

std::string nameOfLine(const std::string& line) { return line.substr(0, line.find(':')); }

bool changesSettings(RecordCommand command)
{
    return command == RecordCommand::WRITE || command == RecordCommand::RESTORE || command == RecordCommand::CLOCK ||
           command == RecordCommand::PASSWORD;
}

// The changes of one record, a line each: "name: old → new".
std::string changeCells(const JournalRecord& record)
{
    const RecordStart& start = record.start;
    auto item = [](const std::string& name, const std::string& before, const std::string& after, const char* note = "") {
        return "<div class=\"change\"><span class=\"what\">" + escaped(name) + ":</span> <span class=\"old\">" +
               escaped(before) + "</span> → <span class=\"new\">" + escaped(after) + "</span>" + note + "</div>";
    };
    switch (start.command) {
    case RecordCommand::CLOCK:
        return item("Дата и время", "—", start.clockSent.value_or("неизвестно"));
    case RecordCommand::PASSWORD:
        return "<div class=\"change\">Установлен " +
               escaped(start.passwordKind ? passwordKindText(*start.passwordKind) : "пароль") +
               " (значение в журнал не записывается)</div>";
    default: break;
    }
    if (!start.blockBefore) {
        // The meter's values before are not known: what was sent, on the lines the meter took.
        std::string cells = "<div class=\"note\">Прежние значения неизвестны; записано:</div>";
        if (!start.blockSent || !record.end) return cells;
        for (const int line : record.end->linesWritten) {
            const std::string& text = start.blockSent->lines[static_cast<std::size_t>(line - 1)];
            cells += item(nameOfLine(text), "?", valueOfLine(text));
        }
        return cells;
    }
    if (!record.end) return "<div class=\"note\">Запись не завершена: что принял таксометр, неизвестно</div>";
    if (record.changes.empty()) return "<div class=\"note\">Значения не изменились</div>";
    std::string cells;
    for (const LineChange& change : record.changes)
        cells += item(nameOfLine(change.before), valueOfLine(change.before), valueOfLine(change.after),
                      change.confirmed ? "" : " <span class=\"note\">(не подтверждено)</span>");
    return cells;
}

std::string periodText(const ReportHeading& heading, const UtcOffsetAt& zone)
{
    if (!heading.sinceMs && !heading.untilMs) return "все записи журнала";
    std::string text;
    if (heading.sinceMs) text += "с " + dateTimeText(localTimeOf(*heading.sinceMs, zone));
    if (heading.untilMs) text += (text.empty() ? "по " : " по ") + dateTimeText(localTimeOf(*heading.untilMs, zone));
    return text;
}

constexpr const char* STYLE = R"css(
@page { size: A4 portrait; margin: 14mm 12mm 16mm 12mm; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 9.5pt; color: #000;
       margin: 0 auto; max-width: 186mm; }
h1 { font-size: 15pt; margin: 0 0 3mm 0; }
h2 { font-size: 11.5pt; margin: 6mm 0 2mm 0; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; }
th, td { border: 0.3mm solid #666; padding: 1mm 1.5mm; vertical-align: top; text-align: left;
         overflow-wrap: anywhere; }
th { background: #e8e8e8; font-weight: bold; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
table.heading th { width: 42mm; background: #f2f2f2; }
.whole { color: #075b07; font-weight: bold; }
.broken { color: #a00000; font-weight: bold; }
.hash { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 8pt; }
.change { margin: 0 0 0.6mm 0; }
.what { font-weight: bold; }
.old { color: #555; }
.note { color: #555; font-style: italic; }
.failed { color: #a00000; }
p.explain { font-size: 8.5pt; color: #333; margin: 4mm 0 0 0; }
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

std::string htmlReport(const ReportHeading& heading, const std::vector<JournalRecord>& records, const UtcOffsetAt& zone)
{
    std::string rows;
    std::map<std::string, int> others;  // the exchanges that change nothing, counted by command
    int changing = 0;
    for (const JournalRecord& record : records) {
        const RecordStart& start = record.start;
        if (!changesSettings(start.command)) {
            ++others[commandTextOf(start)];
            continue;
        }
        ++changing;
        const bool done = record.end && record.end->ending == RecordEnding::DONE;
        const std::string meter = meterOf(start, record.end);
        rows += "<tr><td>" + std::to_string(record.number) + "</td><td>" +
                escaped(dateTimeText(localTimeOf(start.startedAtMs, zone))) + "</td><td>" +
                (meter.empty() ? "<span class=\"note\">неизвестен</span>" : escaped(meter)) + "</td><td>" +
                escaped(start.osUser) + "<br>" + escaped(start.host) + "<br>" + escaped(portText(start)) + "</td><td>" +
                escaped(commandTextOf(start)) + "</td><td>" + changeCells(record) + "</td><td" +
                (done ? "" : " class=\"failed\"") + ">" + escaped(endingTextOf(record)) +
                (record.end && !record.end->message.empty() && !done
                     ? "<div class=\"note\">" + escaped(record.end->message) + "</div>"
                     : "") +
                "</td></tr>\n";
    }

    const ChainCheck& check = heading.check;
    const std::string checkCell =
        check.whole ? "<span class=\"whole\">" + escaped(checkText(check)) + "</span>"
                    : "<span class=\"broken\">" + escaped(checkText(check)) + "</span>";
    std::string out = "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<title>Журнал работ с таксометрами</title>\n<style>" +
                      std::string(STYLE) + "</style>\n</head>\n<body>\n<h1>Журнал работ с таксометрами</h1>\n";
    out += "<table class=\"heading\">\n";
    out += "<tr><th>Период</th><td>" + escaped(periodText(heading, zone)) + "</td></tr>\n";
    out += "<tr><th>Проверка журнала</th><td>" + checkCell + "</td></tr>\n";
    if (!check.lastHash.empty())
        out += "<tr><th>Последнее звено цепочки</th><td>№ " + std::to_string(check.links) +
               ", SHA-256 <span class=\"hash\">" + escaped(check.lastHash) + "</span></td></tr>\n";
    out += "<tr><th>Составлен</th><td>" + escaped(dateTimeText(localTimeOf(heading.madeAtMs, zone))) + " (" +
           escaped(offsetText(zone(heading.madeAtMs))) + ")</td></tr>\n";
    out += "<tr><th>Программа</th><td>" + escaped(heading.program) + "</td></tr>\n";
    out += "<tr><th>Файл журнала</th><td>" + escaped(heading.journalPath) + "</td></tr>\n";
    out += "<tr><th>Записей за период</th><td>" + std::to_string(records.size()) + ", из них изменений настроек " +
           std::to_string(changing) + "</td></tr>\n</table>\n";

    out += "<h2>Изменения настроек таксометров</h2>\n";
    if (rows.empty()) {
        out += "<p>За период изменений не было.</p>\n";
    } else {
        out += "<table class=\"changes\">\n<colgroup><col style=\"width:9mm\"><col style=\"width:20mm\">"
               "<col style=\"width:26mm\"><col style=\"width:27mm\"><col style=\"width:19mm\"><col>"
               "<col style=\"width:23mm\"></colgroup>\n"
               "<thead><tr><th>№</th><th>Дата и время</th><th>Таксометр</th><th>Кто, где, порт</th><th>Действие</th>"
               "<th>Было → стало</th><th>Итог</th></tr></thead>\n<tbody>\n" +
               rows + "</tbody>\n</table>\n";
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
           "обнаруживает проверка (taxiprog-cli journal check). Время — местное, по часам компьютера, на котором "
           "составлен отчет. Пароли в журнал не записываются.</p>\n</body>\n</html>\n";
    return out;
}

}  // namespace taxi
