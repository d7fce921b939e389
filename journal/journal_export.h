// The journal's records as files for other programs and people: a CSV table for a spreadsheet,
// and a printable report in Russian for an inspector, one HTML file with no scripts and nothing
// from outside it, laid out for A4. The texts are made here; writing them is the caller's, through
// the whole-file save (files/safe_save.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/journal_time.h"

namespace taxi {

// UTF-8 with a byte order mark, so that Excel reads the Cyrillic; fields apart by ";", as Excel
// takes them under Russian settings; lines end in CR LF. A text that a spreadsheet would take
// for a formula (one starting with =, +, -, @) starts with an apostrophe, so a meter's header line
// or a file name cannot run anything there.
std::string csvHeader();  // the mark and the line of column names
std::string csvRow(const JournalRecord& record, const UtcOffsetAt& zone);

// What the report says about itself at its top.
struct ReportHeading {
    std::string program;  // "taxiprog-cli 2.0": who made the report
    std::int64_t madeAtMs = 0;
    std::string journalPath;              // UTF-8
    std::optional<std::int64_t> sinceMs;  // the period asked for, if any
    std::optional<std::int64_t> untilMs;
    ChainCheck check;  // of the whole journal
};

// The report of the records, oldest first: each change of a meter's settings with the values
// before and after, each setting of its clock and each password set (never its value), who made
// it, where, when and how it ended; the other exchanges counted. The result of the check and the
// program's version at the top. Made a record at a time, so that a report of a long period holds
// its rows, not its records.
class HtmlReport {
public:
    explicit HtmlReport(UtcOffsetAt zone);
    void add(const JournalRecord& record);
    std::string finish(const ReportHeading& heading) const;

private:
    UtcOffsetAt zone_;
    std::string rows_;
    std::map<std::string, int> others_;  // the exchanges that change nothing, counted by command
    std::size_t records_ = 0;
    int changing_ = 0;
};

std::string htmlReport(const ReportHeading& heading, const std::vector<JournalRecord>& records,
                       const UtcOffsetAt& zone);

// The page in the report's place when the journal could not be read (not there yet, another
// program's file, damaged): why, in the same layout, so that whoever opened the report sees it.
std::string htmlReportFailure(const ReportHeading& heading, const std::string& failure, const UtcOffsetAt& zone);

}  // namespace taxi
