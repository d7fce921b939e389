// taxiprog-cli journal: the workshop journal read: the listing, one record whole, the exports
// and the check. Nothing here writes the journal; an export is written whole, through the
// project's whole-file save, or not at all. The words are the journal layer's own texts.
#include "cli/journal/journal_command.h"
#include "cli/common/session.h"
#include "cli/journal/report_file.h"
#include "cli/common/json_text.h"
#include "cli/common/terminal.h"
#include "files/paths.h"
#include "files/safe_save.h"
#include "files/settings_file.h"
#include "journal/journal.h"
#include "journal/journal_export.h"
#include "journal/journal_text.h"

namespace taxi::cli {

namespace {

using Action = JournalOptions::Action;

// Carries the two arguments of runJournal to the helpers. It holds references and owns nothing, so
// it must not outlive that call.
struct JournalRun {
    const CliOptions& options;
    const JournalSurroundings& surroundings;

    const JournalOptions& journal() const { return options.journal; }
};

// A failure on standard error, with --json the summary line too; the exit status.
int endWith(const JournalRun& run, ExitCode code, const std::string& message, Json fields = Json::object())
{
    // Only failures are printed here. A command that wants its success message on standard error
    // writes it before calling, as exportRecords and report do; printing it here too would show it
    // twice.
    if (code != ExitCode::SUCCESS && !message.empty()) writeStandardError("taxiprog-cli: " + oneLine(message) + "\n");
    // Export and report end with a summary line whatever the outcome, since it is their only JSON.
    // The list, show and check actions have printed JSON of their own by then, so they add a
    // summary only for BAD_USAGE; a broken chain found by check gets none, and the extra fields
    // are dropped.
    if (run.options.json && (run.journal().action == Action::EXPORT || run.journal().action == Action::REPORT))
        writeStandardOutput(summaryLine({"journal", resultWord(code), message, std::move(fields)}) + "\n");
    else if (run.options.json && code == ExitCode::BAD_USAGE)
        writeStandardOutput(summaryLine({"journal", resultWord(code), message, Json::object()}) + "\n");
    // What went to standard output must have arrived: a listing a full disk swallowed is no success.
    if (!standardOutputWritten()) {
        // This comes after the last write to standard output, the summary line included, and
        // replaces the code passed in. A check that found differences also ends as BAD_USAGE when
        // its text did not get through.
        writeStandardError("taxiprog-cli: стандартный вывод не записан\n");
        return exitStatus(ExitCode::BAD_USAGE);
    }
    return exitStatus(code);
}

std::string quoted(const std::string& text) { return "«" + text + "»"; }

// The journal's file: --journal, else TAXIPROG_JOURNAL, else the user's data folder.
JournalLocation locationOf(const JournalRun& run)
{
    // A path given on the command line is taken without consulting the environment and carries no
    // failure text; whether it can be read shows only when the journal is opened.
    if (run.journal().path) return {pathFromUtf8(*run.journal().path), {}, false};
    return journalLocation(run.surroundings.environment);
}

RecordFilter filterOf(const JournalRun& run)
{
    const JournalOptions& journal = run.journal();
    RecordFilter filter;
    // The report's default period is set first so that --since below can overwrite it. The
    // multiplication starts from a 64-bit value because 90 days are 7,776,000,000 ms, more than 32
    // bits hold.
    if (journal.action == Action::REPORT)
        filter.sinceMs = run.surroundings.nowMs - std::int64_t{REPORT_DAYS} * 24 * 60 * 60 * 1000;
    // The result is dereferenced unchecked, so the text must already have passed journalDateError.
    // Since takes the first moment of the span its text names and until the last, so the period
    // covers both spans entirely.
    if (journal.since) filter.sinceMs = utcMsOfLocal(spanOfDateText(*journal.since)->first, run.surroundings.zone);
    if (journal.until) filter.untilMs = utcMsOfLocal(spanOfDateText(*journal.until)->last, run.surroundings.zone);
    filter.portNumber = run.options.port;
    if (journal.command) filter.command = commandOfWord(*journal.command);
    filter.meter = journal.meter;
    return filter;
}

int list(const JournalRun& run, Journal& journal)
{
    // Zero means all records, turned into a limit the count cannot reach. The cast relies on a
    // count that is not negative, which journalListingError ensures for the values it accepts.
    const std::size_t limit = run.journal().last == 0 ? SIZE_MAX : static_cast<std::size_t>(run.journal().last);
    std::size_t shown = 0;
    const JournalStatus status =
        journal.forEachRecord(filterOf(run), RecordOrder::NEWEST_FIRST, [&](const JournalRecord& record) {
            writeStandardOutput((run.options.json ? recordJson(record) : recordLine(record, run.surroundings.zone)) +
                                "\n");
            // Returning false stops the walk. With a limit of 3 the third record is printed, the
            // count becomes 3, and 3 < 3 ends it there. Records are printed as they are met, so a
            // failure later in the walk leaves the earlier lines on standard output.
            return ++shown < limit;
        });
    if (!status)
        return endWith(run, ExitCode::BAD_USAGE,
                       "Журнал " + quoted(utf8FromPath(journal.path())) + ": " + status.failure);
    // An empty listing is a success. The note goes to standard error so that a script reading the
    // records, or their JSON, gets no line that is not a record.
    if (shown == 0) writeStandardError("taxiprog-cli: записей нет\n");
    return endWith(run, ExitCode::SUCCESS, {});
}

int show(const JournalRun& run, Journal& journal)
{
    const std::int64_t number = run.journal().recordNumber;
    const JournalResult<std::optional<JournalRecord>> record = journal.record(number);
    // Two cases are kept apart: a journal that could not be read, and one that was read but has no
    // such record. The value is therefore an optional inside a result, and the record itself takes
    // two dereferences.
    if (!record)
        return endWith(run, ExitCode::BAD_USAGE,
                       "Журнал " + quoted(utf8FromPath(journal.path())) + ": " + record.failure);
    if (!*record.value) return endWith(run, ExitCode::BAD_USAGE, "В журнале нет записи " + std::to_string(number));
    const JournalRecord& found = **record.value;
    writeStandardOutput(run.options.json ? recordJson(found) + "\n" : recordDetails(found, run.surroundings.zone));
    return endWith(run, ExitCode::SUCCESS, {});
}

int check(const JournalRun& run, Journal& journal)
{
    const JournalResult<ChainCheck> result = journal.check();
    if (!result)
        return endWith(run, ExitCode::BAD_USAGE,
                       "Журнал " + quoted(utf8FromPath(journal.path())) + " не проверен: " + result.failure);
    writeStandardOutput((run.options.json ? checkJson(*result.value) : checkText(*result.value)) + "\n");
    // A chain that does not hold is a finding, not a failure to run: its text or JSON is already
    // printed, and the exit code alone tells it from a whole journal. BAD_USAGE is left for a
    // check that could not be made.
    return endWith(run, result.value->whole ? ExitCode::SUCCESS : ExitCode::DIFFERENCES, {});
}

// Writes the text whole to the file named, or leaves the file as it was; "" or why not.
std::string saveWhole(const std::string& path, const std::string& text)
{
    // The caller gets an empty string for success, so it can test the failure and the message in
    // one variable. The reason is added only when there is one, to avoid a dangling colon.
    const SaveResult saved = replaceFileAtomically(path, text);
    if (saved) return {};
    const std::string reason = saveFailureReason(saved);
    return "Файл " + quoted(path) + " не записан" + (reason.empty() ? "" : ": " + reason);
}

// The export's files made in one pass over the records, each written whole; the report takes the
// check of the whole journal first.
int exportRecords(const JournalRun& run, Journal& journal)
{
    const std::string journalName = quoted(utf8FromPath(journal.path()));
    const std::optional<std::string>& csvPath = run.journal().csv;
    const std::optional<std::string>& htmlPath = run.journal().html;
    std::optional<ChainCheck> check;
    // The check runs before the records are read and before a file is written, so a journal that
    // cannot be checked leaves both targets untouched. A CSV export alone skips it.
    if (htmlPath) {
        const JournalResult<ChainCheck> checked = journal.check();
        if (!checked)
            return endWith(run, ExitCode::BAD_USAGE, "Журнал " + journalName + " не проверен: " + checked.failure);
        check = *checked.value;
    }
    const RecordFilter filter = filterOf(run);
    std::string csv = csvPath ? csvHeader() : std::string();
    HtmlReport report(run.surroundings.zone);
    std::size_t records = 0;
    // One walk feeds both outputs, oldest record first, and both are built in memory. Nothing is
    // saved until the walk has succeeded, so a read failure halfway never produces a shortened
    // file.
    const JournalStatus status =
        journal.forEachRecord(filter, RecordOrder::OLDEST_FIRST, [&](const JournalRecord& record) {
            ++records;
            if (csvPath) csv += csvRow(record, run.surroundings.zone);
            if (htmlPath) report.add(record);
            return true;
        });
    if (!status) return endWith(run, ExitCode::BAD_USAGE, "Журнал " + journalName + ": " + status.failure);

    Json files = Json::array();
    // The files are saved one after the other, not as a pair: when the HTML cannot be written, a
    // CSV saved before it stays, and the message names only the file that failed.
    if (csvPath) {
        if (std::string failure = saveWhole(*csvPath, csv); !failure.empty())
            return endWith(run, ExitCode::BAD_USAGE, failure);
        files.push_back(*csvPath);
    }
    if (htmlPath) {
        ReportHeading heading;
        heading.program = versionText().substr(0, versionText().find('\n'));
        heading.madeAtMs = run.surroundings.nowMs;
        heading.journalPath = utf8FromPath(journal.path());
        heading.sinceMs = filter.sinceMs;
        heading.untilMs = filter.untilMs;
        heading.check = *check;
        if (std::string failure = saveWhole(*htmlPath, report.finish(heading)); !failure.empty())
            return endWith(run, ExitCode::BAD_USAGE, failure);
        files.push_back(*htmlPath);
        // A broken chain does not fail the export. The report carries the result in its heading,
        // the operator gets it on standard error, and the exit code stays SUCCESS.
        if (!check->whole) writeStandardError("taxiprog-cli: " + oneLine(checkText(*check)) + "\n");
    }
    std::string names;
    // The array serves both the JSON field and the message, so the two name the same files in the
    // same order, as in «a.csv», «b.html».
    for (const Json& file : files) names += (names.empty() ? "" : ", ") + quoted(file.get<std::string>());
    const std::string message = "Журнал выгружен в " + names + ": записей " + std::to_string(records);
    writeStandardError("taxiprog-cli: " + oneLine(message) + "\n");
    return endWith(run, ExitCode::SUCCESS, message, {{"files", files}, {"records", records}});
}

// Leaves the chain check at its default, because the heading is needed for the failure page before
// the journal is even opened. The caller fills it in once the check has been made.
ReportHeading headingOf(const JournalRun& run, const std::string& journalPath, const RecordFilter& filter)
{
    ReportHeading heading;
    heading.program = versionText().substr(0, versionText().find('\n'));
    heading.madeAtMs = run.surroundings.nowMs;
    heading.journalPath = journalPath;
    heading.sinceMs = filter.sinceMs;
    heading.untilMs = filter.untilMs;
    return heading;
}

// The report's page: the records of the period with the check of the whole journal, or why there
// is none; the exit code goes with it.
std::pair<std::string, ExitCode> reportPage(const JournalRun& run, const JournalLocation& location,
                                            std::size_t& records)
{
    const RecordFilter filter = filterOf(run);
    ReportHeading heading = headingOf(run, utf8FromPath(location.path), filter);
    // Turns a failure into a page and a code instead of ending the command. The heading is
    // captured by reference, so a failure while reading records, after the chain check, passes on
    // a heading that already holds its result.
    const auto failed = [&](const std::string& failure) {
        writeStandardError("taxiprog-cli: " + oneLine(failure) + "\n");
        return std::pair{htmlReportFailure(heading, failure, run.surroundings.zone), ExitCode::BAD_USAGE};
    };
    if (location.path.empty()) return failed("Журнал работ не найден: " + location.failure);
    const std::string journalName = quoted(utf8FromPath(location.path));
    JournalResult<Journal> journal = Journal::open(location.path, JournalAccess::READ);
    if (!journal) return failed("Журнал " + journalName + ": " + journal.failure);
    const JournalResult<ChainCheck> checked = journal.value->check();
    if (!checked) return failed("Журнал " + journalName + " не проверен: " + checked.failure);
    heading.check = *checked.value;
    HtmlReport report(run.surroundings.zone);
    const JournalStatus status =
        journal.value->forEachRecord(filter, RecordOrder::OLDEST_FIRST, [&](const JournalRecord& record) {
            ++records;
            report.add(record);
            return true;
        });
    if (!status) return failed("Журнал " + journalName + ": " + status.failure);
    if (!heading.check.whole) writeStandardError("taxiprog-cli: " + oneLine(checkText(heading.check)) + "\n");
    return {report.finish(heading), ExitCode::SUCCESS};
}

// The report of the last 90 days in a new private file, its path printed and, with --open, shown
// in the browser. A journal that cannot be read still gets its page, saying why: from the desktop's
// menu, the browser is the only place the operator would see it.
int report(const JournalRun& run, const JournalLocation& location)
{
    std::size_t records = 0;
    const auto [page, code] = reportPage(run, location, records);
    // Written whatever the code, since a failed read has a page as well. Only when this file
    // cannot be made is there nothing to show, and the command ends at once.
    const NewFile file = writeNewPrivateReport(page);
    if (file.path.empty()) return endWith(run, ExitCode::BAD_USAGE, "Отчет не записан: " + file.failure);
    // Standard output gets the bare path, so a script can take it as it is. With --json the path
    // travels in the summary's file field instead, keeping that output to one JSON line.
    if (!run.options.json) writeStandardOutput(file.path + "\n");
    if (run.journal().open)
        if (const std::string failure = openInBrowser(file.path); !failure.empty())
            return endWith(run, ExitCode::BAD_USAGE, "Отчет " + quoted(file.path) + " не открыт: " + failure,
                           {{"file", file.path}});
    const std::string message = code == ExitCode::SUCCESS
                                    ? "Отчет за " + std::to_string(REPORT_DAYS) + " дней: " + quoted(file.path) +
                                          ", записей " + std::to_string(records)
                                    : "Отчет о том, что журнал не прочитан: " + quoted(file.path);
    // A failure's message is left to endWith, which prints it for codes other than SUCCESS. The
    // reason itself is already on standard error from reportPage.
    if (code == ExitCode::SUCCESS) writeStandardError("taxiprog-cli: " + oneLine(message) + "\n");
    return endWith(run, code, message, {{"file", file.path}, {"records", records}});
}

}  // namespace

int runJournal(const CliOptions& options, const JournalSurroundings& surroundings)
{
    const JournalRun run{options, surroundings};
    const JournalLocation location = locationOf(run);
    // The report branches off before the path is tested and the journal opened, because it must
    // answer both failures with a page. The other actions can simply end with a message.
    if (options.journal.action == Action::REPORT) return report(run, location);
    if (location.path.empty())
        return endWith(run, ExitCode::BAD_USAGE,
                       "Журнал работ не найден: " + location.failure + "; задайте TAXIPROG_JOURNAL или --journal ФАЙЛ");
    JournalResult<Journal> journal = Journal::open(location.path, JournalAccess::READ);
    if (!journal)
        return endWith(run, ExitCode::BAD_USAGE,
                       "Журнал " + quoted(utf8FromPath(location.path)) + ": " + journal.failure);
    switch (options.journal.action) {
    case Action::LIST: return list(run, *journal.value);
    case Action::SHOW: return show(run, *journal.value);
    case Action::CHECK: return check(run, *journal.value);
    case Action::EXPORT: return exportRecords(run, *journal.value);
    case Action::REPORT: break;  // above, before the journal opens
    }
    // The cases above return for the other actions and the report has already returned, so this is
    // reached only by a value outside them.
    return exitStatus(ExitCode::BAD_USAGE);
}

}  // namespace taxi::cli
