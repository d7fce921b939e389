// taxiprog-cli trace FILE: a customer's line trace told as a timeline, for support. The trace is
// read and decoded by the link's own reader; this file only puts the timeline into words or JSON.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/terminal.h"
#include "files/paths.h"
#include "link/exchange_engine.h"
#include "link/link_names.h"
#include "link/trace_timeline.h"

namespace taxi::cli {

namespace {

// Holds either the text or the reason it is missing. An empty file counts as read: its text is
// present but empty, and runTrace decides what to say about it.
struct TraceFile {
    std::optional<std::string> text;
    std::string failure;  // why there is no text
};

// Takes the whole file into memory and reports trouble as a message for the operator instead of
// throwing stream errors to the caller.
TraceFile readTraceFile(const std::string& path)
{
    // Binary mode keeps line endings and all other bytes as they stand in the file.
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in) {
        // Selects the overload of exists that does not throw; the code itself is not needed, since
        // only the wording of the message depends on the answer.
        std::error_code ignored;
        const bool missing = !std::filesystem::exists(pathFromUtf8(path), ignored);
        return {std::nullopt, "Файл «" + path + (missing ? "» не найден" : "» не читается")};
    }
    // A folder opens and fails at its first read, which the stream reports by throwing.
    try {
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function named text instead of a string.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.bad()) return {std::move(text), {}};
    } catch (const std::ios_base::failure&) {
    }
    return {std::nullopt, "Файл «" + path + "» не читается"};
}

// Multiplies by ten, rounds and divides by ten, leaving one decimal: 1.25 ticks become 12.5, then
// 13, then 1.3.
double ticksOf(long long ms) { return std::round(static_cast<double>(ms) * 10.0 / EXCHANGE_TICK_MS) / 10.0; }

// Requests point to the meter, while replies and missing answers point back from it. The port
// events leave the switch by break and take the bullet.
const char* directionOf(TimelineKind kind)
{
    switch (kind) {
    case TimelineKind::REQUEST: return "→";
    case TimelineKind::REPLY:
    case TimelineKind::NO_ANSWER: return "←";
    case TimelineKind::ENDING: return "■";
    case TimelineKind::PORT_OPENED:
    case TimelineKind::PORT_REFUSED:
    case TimelineKind::PORT_CLOSED: break;
    }
    return "•";
}

// Has to sort the kinds into the same groups as directionOf, or the JSON would contradict the
// printed timeline.
const char* jsonDirectionOf(TimelineKind kind)
{
    switch (kind) {
    case TimelineKind::REQUEST: return "to-meter";
    case TimelineKind::REPLY:
    case TimelineKind::NO_ANSWER: return "from-meter";
    case TimelineKind::ENDING: return "ending";
    case TimelineKind::PORT_OPENED:
    case TimelineKind::PORT_REFUSED:
    case TimelineKind::PORT_CLOSED: break;
    }
    return "port";
}

// Unlike the direction, this word is different for every kind, so it tells a refused port from a
// closed one where both have the direction "port".
const char* jsonKindOf(TimelineKind kind)
{
    switch (kind) {
    case TimelineKind::PORT_OPENED: return "open";
    case TimelineKind::PORT_REFUSED: return "open-failed";
    case TimelineKind::PORT_CLOSED: return "close";
    case TimelineKind::REQUEST: return "request";
    case TimelineKind::REPLY: return "reply";
    case TimelineKind::NO_ANSWER: return "no-answer";
    case TimelineKind::ENDING: return "ending";
    }
    return "";
}

// A message box's two lines, on one line of the timeline.
std::string oneLine(std::string text)
{
    // Replaces one break per pass until none is left; the inserted text contains no break, so the
    // loop ends.
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, ". ");
    return text;
}

// Returns the line without a final break; timelineText adds it.
std::string eventLine(const TimelineEvent& e)
{
    char head[64];
    std::snprintf(head, sizeof head, "%8lld мс %7.1f т  ", e.atMs, ticksOf(e.atMs));
    std::string line = head;
    // Puts a decimal comma in the tick count. It has to run while the line holds only the two
    // numbers and their units, because a point in the event's name could be hit if the number had
    // none.
    if (const std::size_t point = line.find('.', line.find("мс")); point != std::string::npos) line[point] = ',';
    line += std::string(directionOf(e.kind)) + " " + e.name;
    for (std::size_t i = 0; i < e.fields.size(); ++i) line += (i == 0 ? ": " : "; ") + oneLine(e.fields[i]);
    return line;
}

// Builds the complete text before anything is printed, so its size grows with the number of
// events. The totals follow after a blank line, then one line for each ending.
std::string timelineText(const Timeline& timeline)
{
    std::string text;
    for (const TimelineEvent& e : timeline.events) text += eventLine(e) + "\n";
    const TraceSummary& s = timeline.summary;
    text += "\nИтого: запросов " + std::to_string(s.requests) + ", ответов " + std::to_string(s.answers) +
            ", без ответа " + std::to_string(s.misses) + "\n";
    for (const TracedEnding& e : s.endings) text += "  " + e.operation + ": " + oneLine(e.text) + "\n";
    return text;
}

// Each event carries the six members set here; the others depend on its kind. Code and length go
// with requests and replies, and the checksum, acceptance and runs with replies alone.
Json eventJson(const TimelineEvent& e)
{
    Json out = {{"ms", e.atMs},
                {"ticks", ticksOf(e.atMs)},
                {"direction", jsonDirectionOf(e.kind)},
                {"event", jsonKindOf(e.kind)},
                {"name", e.name},
                {"fields", e.fields}};
    // A line number of 0 or less is not written, so its absence means that none is known.
    if (e.line > 0) out["line"] = e.line;
    if (e.kind == TimelineKind::REQUEST || e.kind == TimelineKind::REPLY) {
        out["code"] = codeText(e.code);
        out["length"] = e.length;
    }
    if (e.kind == TimelineKind::REPLY) {
        out["checksum"] = e.checksumHolds;
        out["accepted"] = e.accepted;
        // An explicit array, so that a reply without runs is written as [] and not null.
        Json runs = Json::array();
        for (const ReplyRun& run : e.runs) runs.push_back({{"length", run.length}, {"pauseMs", run.pauseMs}});
        out["runs"] = runs;
    }
    return out;
}

// Returns one document with the events and the summary. It also serves a failed read: the events
// are then an empty array, "ending" is null, and the result and message say what went wrong.
std::string timelineJson(const Timeline& timeline, const std::vector<int>& skipped, ExitCode code,
                         const std::string& message)
{
    Json events = Json::array();
    for (const TimelineEvent& e : timeline.events) events.push_back(eventJson(e));
    const TraceSummary& s = timeline.summary;
    Json exchanges = Json::array();
    for (const TracedEnding& e : s.endings) exchanges.push_back({{"operation", e.operation}, {"ending", e.text}});
    Json summary = {
        {"requests", s.requests},     {"answers", s.answers},
        {"misses", s.misses},         {"ending", s.endings.empty() ? Json(nullptr) : Json(s.endings.back().text)},
        {"exchanges", exchanges},     {"skippedLines", skipped},
        {"result", resultWord(code)}, {"message", message}};
    return jsonText({{"events", events}, {"summary", summary}});
}

std::string skippedText(const std::vector<int>& skipped)
{
    std::string numbers;
    for (int n : skipped) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
    return (skipped.size() == 1 ? "taxiprog-cli: строка " + numbers + " — не строка журнала, пропущена"
                                : "taxiprog-cli: строки " + numbers + " — не строки журнала, пропущены");
}

}  // namespace

// Reads the file, decodes it, builds the timeline and only then prints, so the outcome is settled
// before the first output. Expects at least one operand in options.
int runTrace(const CliOptions& options)
{
    const std::string& path = options.operands[0];
    const TraceFile file = readTraceFile(path);
    // Stays empty when the file could not be read. The steps below then run on no events, and the
    // failure needs no path of its own.
    TraceReading reading;
    std::string message = file.failure;
    if (file.text) {
        reading = readTrace(*file.text);
        if (reading.events.empty())
            message = "Файл «" + path + (reading.skippedLines.empty() ? "» пуст" : "» — не журнал обмена");
    }
    const Timeline timeline = traceTimeline(reading.events);
    // Success rests on the events alone: an unreadable file, an empty one and one with no trace
    // line in it all end up with none, and each has its message by now.
    ExitCode code = reading.events.empty() ? ExitCode::BAD_USAGE : ExitCode::SUCCESS;
    if (code == ExitCode::SUCCESS) {
        // Skipped lines are listed only beside a timeline; when nothing was decoded, the failure
        // message covers them.
        if (!reading.skippedLines.empty()) writeStandardError(skippedText(reading.skippedLines) + "\n");
        if (!options.json) writeStandardOutput(timelineText(timeline));
        // Replaces the empty message for the JSON summary; text mode does not print it.
        message = "Журнал «" + path + "»: событий " + std::to_string(reading.events.size());
    } else {
        writeStandardError("taxiprog-cli: " + message + "\n");
    }
    // Written after success and failure alike, so a program that asked for JSON gets a document
    // either way.
    if (options.json) writeStandardOutput(timelineJson(timeline, reading.skippedLines, code, message) + "\n");
    // A timeline that a full disk or a closed pipe swallowed is no success.
    if (!standardOutputWritten()) {
        writeStandardError("taxiprog-cli: стандартный вывод не записан\n");
        code = ExitCode::BAD_USAGE;
    }
    return exitStatus(code);
}

}  // namespace taxi::cli
