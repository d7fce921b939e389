// The journal's records in words for a terminal and as JSON, for both programs: one line a
// record for a listing, a record whole, and the result of a check. Times show in the zone handed
// in (the local one at the programs' entries).
#pragma once

#include <string>

#include "journal/journal.h"
#include "journal/journal_time.h"

namespace taxi {

// "COM2 (/dev/ttyUSB1)", "COM2", or the device alone.
std::string portText(const RecordStart& start);
// The command, with a password command's kind: "запись", "пароль администратора".
std::string commandTextOf(const RecordStart& start);
// The ending's words, or "не завершено".
std::string endingTextOf(const JournalRecord& record);
// What the record changed, in short: "строки 06, 07, 17", "без изменений", "прежние значения
// неизвестны" for a write whose block before is unknown; "" for an exchange that changes no line.
std::string changesSummary(const JournalRecord& record);

// One line: number, local time, port, command, meter, ending, the lines changed; no line break.
std::string recordLine(const JournalRecord& record, const UtcOffsetAt& zone);

// The record whole, a field a line, with its blocks and changes as the list's lines.
std::string recordDetails(const JournalRecord& record, const UtcOffsetAt& zone);

// One JSON object on one line: "number" and every field of the record, times in UTC (ms and
// ISO 8601), always valid UTF-8.
std::string recordJson(const JournalRecord& record);

// "Журнал цел: записей 1234, из них не завершено 2" or the first record that does not match.
std::string checkText(const ChainCheck& check);
std::string checkJson(const ChainCheck& check);

// A text to show on one line: line breaks as "; ", other control characters as U+FFFD, so that a
// file name or a meter's text cannot move a terminal's cursor or hide a field.
std::string oneLine(const std::string& text);

}  // namespace taxi
