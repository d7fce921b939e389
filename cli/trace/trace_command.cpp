// taxiprog-cli trace FILE: a customer's line trace told as a timeline, for support. The trace is
// read and decoded by the link's own reader an event at a time, and each event is written as it
// comes, so a trace of any size is told in the same small memory; this file only puts the
// timeline into words or JSON. The trace is outside input: every text of it that reaches a
// terminal is made visible first.
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/trace/trace_command.h"
#include "cli/common/session.h"
#include "cli/common/json_text.h"
#include "cli/common/terminal.h"
#include "data/data_list.h"
#include "data/russian_plural.h"
#include "files/file_in_pieces.h"
#include "link/exchange_engine.h"
#include "trace/link_names.h"
#include "trace/trace_timeline.h"
#include "trace/visible_text.h"

namespace taxi::cli {

namespace {

// Standard output is written in pieces of about this size, not a line at a time.
constexpr std::size_t OUTPUT_PIECE = 64 * 1024;
// Where a block's list lines and a read-back's lines stand: under the event's text.
constexpr const char* UNDER_THE_EVENT = "                         ";

// Works in tenths of a tick so that std::round leaves exactly one decimal. The cast to double
// comes first, so the division keeps its fraction. A quarter of a tick becomes 2.5, rounds away
// from zero to 3 and comes back as 0.3.
double ticksOf(long long ms) { return std::round(static_cast<double>(ms) * 10.0 / EXCHANGE_TICK_MS) / 10.0; }

// The switch names each kind and has no default, so a compiler can warn when a new TimelineKind is
// added here but not handled. The port kinds break out to the bullet after the switch, which also
// keeps a return on every path.
const char* directionOf(TimelineKind kind)
{
    switch (kind) {
    case TimelineKind::REQUEST:
    case TimelineKind::NOT_SENT: return "→";
    case TimelineKind::REPLY:
    case TimelineKind::NO_ANSWER:
    case TimelineKind::CANCELLED:
    case TimelineKind::READ_FAILED:
    case TimelineKind::DISCARDED: return "←";
    case TimelineKind::ENDING:
    case TimelineKind::READ_BACK: return "■";
    case TimelineKind::PORT_OPENED:
    case TimelineKind::PORT_REFUSED:
    case TimelineKind::PORT_CLOSED: break;
    }
    return "•";
}

// Groups the kinds as directionOf does, in words that a program can match on. A kind moved to
// another group there has to move here too, or the text and the JSON will disagree about the same
// event.
const char* jsonDirectionOf(TimelineKind kind)
{
    switch (kind) {
    case TimelineKind::REQUEST:
    case TimelineKind::NOT_SENT: return "to-meter";
    case TimelineKind::REPLY:
    case TimelineKind::NO_ANSWER:
    case TimelineKind::CANCELLED:
    case TimelineKind::READ_FAILED:
    case TimelineKind::DISCARDED: return "from-meter";
    case TimelineKind::ENDING:
    case TimelineKind::READ_BACK: return "ending";
    case TimelineKind::PORT_OPENED:
    case TimelineKind::PORT_REFUSED:
    case TimelineKind::PORT_CLOSED: break;
    }
    return "port";
}

// These words are part of the JSON output, so changing one changes what a reader of that output
// has to match. The empty string is reached only by a value outside the listed kinds.
const char* jsonKindOf(TimelineKind kind)
{
    switch (kind) {
    case TimelineKind::PORT_OPENED: return "open";
    case TimelineKind::PORT_REFUSED: return "open-failed";
    case TimelineKind::PORT_CLOSED: return "close";
    case TimelineKind::REQUEST: return "request";
    case TimelineKind::NOT_SENT: return "send-failed";
    case TimelineKind::REPLY: return "reply";
    case TimelineKind::NO_ANSWER: return "no-answer";
    case TimelineKind::CANCELLED: return "cancelled";
    case TimelineKind::READ_FAILED: return "read-failed";
    case TimelineKind::DISCARDED: return "discarded";
    case TimelineKind::READ_BACK: return "read-back";
    case TimelineKind::ENDING: return "ending";
    }
    return "";
}

// A message box's two lines, on one line of the timeline; and nothing of the trace raw.
std::string shown(std::string text)
{
    // Each search starts again from the front, and it ends because the replacement holds no line
    // break. "A\nB" becomes "A. B". The breaks go before visibleText is called, so that function
    // never receives one from here.
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, ". ");
    return visibleText(text);
}

// Gives the whole text of one event, final line break included: the head line, then the data list
// of a block, then two lines for each difference. The texts taken from the event pass through
// shown; only the fixed wording and the hex bytes are added as they are.
std::string eventLine(const TimelineEvent& e)
{
    char head[64];
    // The widths 8 and 7 right-align the numbers so that the columns line up from event to event.
    // snprintf never writes past the size of head.
    std::snprintf(head, sizeof head, "%8lld мс %7.1f т  ", e.atMs, ticksOf(e.atMs));
    std::string line = head;
    // Turns the decimal point into the Russian comma, so 12.5 reads 12,5. The search starts at the
    // unit after the milliseconds, and it runs before the name and fields are appended, so a full
    // stop in those is never touched. If the number already has a comma, no point is found and
    // nothing changes.
    if (const std::size_t point = line.find('.', line.find("мс")); point != std::string::npos) line[point] = ',';
    line += std::string(directionOf(e.kind)) + " " + shown(e.name);
    for (std::size_t i = 0; i < e.fields.size(); ++i) line += (i == 0 ? ": " : "; ") + shown(e.fields[i]);
    if (e.timeWentBack) line += " — время назад";
    line += "\n";
    if (e.block)
        for (int i = 0; i < DATA_LINE_COUNT; ++i) {
            std::string listLine = dataListLineText(*e.block, i).value_or("");
            // For a line of nothing but blanks find_last_not_of gives npos, and npos + 1 wraps to
            // 0, so the whole line is erased.
            listLine.erase(listLine.find_last_not_of(' ') + 1);  // the blanks that pad a header line
            line += UNDER_THE_EVENT + shown(listLine) + "\n";
        }
    for (const LineDifference& d : e.differences) {
        // The hex is filled only for lines that differ but print alike, where the two texts alone
        // would look the same. Without it the parentheses are left out too.
        const auto bytes = [](const std::string& hex) { return hex.empty() ? std::string() : " (" + hex + ")"; };
        // The first side of a difference is the meter's and the second is what was written, the
        // same order that eventJson names "meter" and "written". Both labels are 14 characters
        // wide, so the two values stand one above the other and can be compared by eye.
        line += std::string(UNDER_THE_EVENT) + "в таксометре: " + shown(d.first) + bytes(d.firstBytes) + "\n";
        line += std::string(UNDER_THE_EVENT) + "записано:     " + shown(d.second) + bytes(d.secondBytes) + "\n";
    }
    return line;
}

// The three main outcomes are given even when they are zero; the rarer ones are added only when
// they occurred.
std::string countsText(const TraceSummary& s)
{
    std::string text = "Итого запросов: " + std::to_string(s.requests) + " — с ответом: " + std::to_string(s.answers) +
                       ", с негодным ответом: " + std::to_string(s.garbled) +
                       ", без ответа: " + std::to_string(s.silent);
    const auto more = [&](int n, const char* name) {
        if (n > 0) text += std::string(", ") + name + ": " + std::to_string(n);
    };
    more(s.substitute, "с подставным паролем");
    more(s.cancelled, "отменено до ответа");
    more(s.lineFailed, "сбой линии");
    text += "\n";
    // The discarded bytes get a line of their own with two counts, how many times and how many
    // bytes. The three word forms passed with each are the Russian ones for one, few and many: 1
    // раз, 2 раза, 5 раз.
    if (s.discarded > 0)
        text += "  Отброшено очисткой перед отправкой: " + countText(s.discarded, "раз", "раза", "раз") + ", " +
                countText(s.discardedBytes, "байт", "байта", "байт") + "\n";
    return text;
}

// The summary's list of endings may hold fewer than were counted. With 3 endings listed out of 10
// it prints the three, then says that 7 more followed and quotes the last one, so the final
// outcome is still visible.
std::string summaryText(const TraceSummary& s)
{
    std::string text = "\n" + countsText(s);
    for (const TracedEnding& e : s.endings) text += "  " + shown(e.operation) + ": " + shown(e.text) + "\n";
    if (s.endingCount > static_cast<long long>(s.endings.size()) && s.lastEnding)
        text += "  … и ещё " + std::to_string(s.endingCount - static_cast<long long>(s.endings.size())) +
                "; последний: " + shown(s.lastEnding->operation) + ": " + shown(s.lastEnding->text) + "\n";
    return text;
}

// Members that do not apply to an event are left out rather than set to null, so a reader has to
// test for their presence. The name and the fields go in without passing through shown, so line
// breaks remain part of their values.
Json eventJson(const TimelineEvent& e)
{
    Json out = {{"ms", e.atMs},
                {"ticks", ticksOf(e.atMs)},
                {"direction", jsonDirectionOf(e.kind)},
                {"event", jsonKindOf(e.kind)},
                {"name", e.name},
                {"fields", e.fields}};
    if (e.line > 0) out["line"] = e.line;
    if (e.timeWentBack) out["timeWentBack"] = true;
    if (e.kind == TimelineKind::REQUEST || e.kind == TimelineKind::NOT_SENT || e.kind == TimelineKind::REPLY) {
        out["code"] = codeText(e.code);
        out["length"] = e.length;
    }
    // What was discarded has a length but is given no code.
    if (e.kind == TimelineKind::DISCARDED) out["length"] = e.length;
    if (e.kind == TimelineKind::REPLY) {
        out["checksum"] = e.checksumHolds;
        out["accepted"] = e.accepted;
        // Starting from an explicit array makes a reply without runs come out as [] and not as
        // null.
        Json runs = Json::array();
        for (const ReplyRun& run : e.runs) runs.push_back({{"length", run.length}, {"pauseMs", run.pauseMs}});
        out["runs"] = runs;
    }
    if (e.block) out["block"] = blockJson(*e.block);
    if (e.kind == TimelineKind::READ_BACK) out["differences"] = differencesJson(e.differences, {"meter", "written"});
    return out;
}

// Two lists here may be shorter than the count beside them: exchanges against exchangeCount, and
// skippedLines against skippedCount. Comparing the two tells a reader that entries were left out.
// The member "ending" is the text of the last ending, or null when there was none.
Json summaryJson(const TraceSummary& s, const SkippedLines& skipped, ExitCode code, const std::string& message)
{
    Json exchanges = Json::array();
    for (const TracedEnding& e : s.endings) exchanges.push_back({{"operation", e.operation}, {"ending", e.text}});
    return {{"requests", s.requests},
            {"answers", s.answers},
            {"garbled", s.garbled},
            {"silent", s.silent},
            {"misses", s.misses()},
            {"substitute", s.substitute},
            {"cancelled", s.cancelled},
            {"lineFailed", s.lineFailed},
            {"discarded", s.discarded},
            {"discardedBytes", s.discardedBytes},
            {"ending", s.lastEnding ? Json(s.lastEnding->text) : Json(nullptr)},
            {"exchanges", exchanges},
            {"exchangeCount", s.endingCount},
            {"skippedLines", skipped.named},
            {"skippedCount", skipped.count},
            {"result", resultWord(code)},
            {"message", message}};
}

std::string skippedText(const SkippedLines& skipped)
{
    std::string numbers;
    for (int n : skipped.named) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
    const long long unnamed = skipped.count - static_cast<long long>(skipped.named.size());
    if (unnamed > 0) numbers += " и ещё " + std::to_string(unnamed);
    return skipped.count == 1 ? "taxiprog-cli: строка " + numbers + " — не строка журнала, пропущена"
                              : "taxiprog-cli: строки " + numbers + " — не строки журнала, пропущены";
}

// Standard output gathered into pieces.
class Output {
public:
    // The text is appended first and measured afterwards, so one piece may exceed OUTPUT_PIECE by
    // part of the last text, and no text is split between two writes.
    void add(const std::string& text)
    {
        pending_ += text;
        if (pending_.size() >= OUTPUT_PIECE) flush();
    }
    // Has to be called once after the last add: the class has no destructor that writes, so
    // anything still pending would be lost.
    void flush()
    {
        if (!pending_.empty()) writeStandardOutput(pending_);
        pending_.clear();
    }

private:
    std::string pending_;
};

}  // namespace

// Runs the command as a chain: the file feeds the reader, the reader's events go to the timeline,
// and the timeline calls back with each event to print. The outcome is known only after the last
// piece is read, so events may already be on standard output when a failure is reported. Needs at
// least one operand in options.
int runTrace(const CliOptions& options)
{
    const std::string& path = options.operands[0];
    FileInPieces file(path, LARGEST_TRACE_FILE);
    TraceReader reader(file.source());
    Output out;
    bool firstEvent = true;
    // The callback holds references to out, firstEvent and options, so these have to outlive the
    // timeline; declaring out and firstEvent before it ensures that.
    TraceTimeline timeline([&](const TimelineEvent& e) {
        if (!options.json) {
            out.add(eventLine(e));
            return;
        }
        // The comma goes before every event but the first, since no event can know whether another
        // will follow.
        out.add((firstEvent ? "" : ",") + jsonText(eventJson(e)));
        firstEvent = false;
    });
    // The JSON is opened here by hand and closed after the summary on success and failure alike,
    // so a file that cannot be read still yields a complete document.
    if (options.json) out.add("{\"events\":[");
    while (const std::optional<TraceEvent> event = reader.next()) timeline.take(*event);
    // Comes before the summary is read and before the events array is closed, so that any event
    // still delivered here lands inside the array.
    timeline.finish();

    // A failure of the file itself takes precedence; only a file that was read without one is
    // judged empty or not a trace by its event count.
    std::string message = pieceFileFailure(file, path, "файл журнала");
    if (message.empty() && reader.eventsRead() == 0)
        message = "Файл «" + path + (reader.skipped().count == 0 ? "» пуст" : "» — не журнал обмена");
    ExitCode code = message.empty() ? ExitCode::SUCCESS : ExitCode::BAD_USAGE;
    // With no event read the message already says that the file is empty or not a trace, so a list
    // of skipped lines would add nothing.
    if (reader.skipped().count > 0 && reader.eventsRead() > 0) writeStandardError(skippedText(reader.skipped()) + "\n");
    if (code == ExitCode::SUCCESS) {
        if (!options.json) out.add(summaryText(timeline.summary()));
        // This message appears only in the JSON summary; in text mode the closing summary stands
        // in its place.
        message = "Журнал «" + path + "»: событий " + std::to_string(reader.eventsRead());
    } else {
        writeStandardError("taxiprog-cli: " + visibleText(message) + "\n");
    }
    if (options.json)
        out.add("],\"summary\":" + jsonText(summaryJson(timeline.summary(), reader.skipped(), code, message)) + "}\n");
    // Has to precede the check below, which could not otherwise account for the last piece.
    out.flush();
    // A timeline that a full disk or a closed pipe swallowed is no success.
    if (!standardOutputWritten()) {
        // The JSON summary has been handed over by now, so this failure can show only on standard
        // error and in the exit status.
        writeStandardError("taxiprog-cli: стандартный вывод не записан\n");
        code = ExitCode::BAD_USAGE;
    }
    return exitStatus(code);
}

}  // namespace taxi::cli
