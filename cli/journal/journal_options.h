// What taxiprog-cli's journal command takes: which journal, what it does with it (the listing,
// one record, an export, the check) and which records. Read and checked with the rest of the
// command line (cli_options.cpp); run by journal_command.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace taxi::cli {

inline constexpr int DEFAULT_JOURNAL_LISTING = 50;

struct JournalOptions {
    enum class Action { LIST, SHOW, EXPORT, CHECK, REPORT };
    Action action = Action::LIST;
    std::int64_t recordNumber = 0;       // show N
    std::optional<std::string> path;     // --journal PATH (UTF-8)
    std::optional<std::string> since;    // --since DATE, as typed and found good
    std::optional<std::string> until;    // --until DATE
    std::optional<std::string> command;  // --command C: a word of the journal's
    std::optional<std::string> meter;    // --meter TEXT
    std::optional<std::string> csv;      // export --csv FILE
    std::optional<std::string> html;     // export --html FILE
    int last = DEFAULT_JOURNAL_LISTING;  // --last N: the listing's newest N; 0 for all
    bool open = false;                   // report --open: in the system's browser
};

// The days a report covers when no --since says otherwise.
inline constexpr int REPORT_DAYS = 90;

// The journal's words after the command: none (the listing), "show N", "export", "check",
// "report"; an error text when they are none of these. Also whether the options given suit that
// action: the filters go with the listing, the export and the report, --csv and --html with the
// export alone, --open with the report alone.
std::string checkJournalOperands(const std::vector<std::string>& operands, JournalOptions& journal, bool portFilter);

// The texts of the option table's rows: the errors of a bad date, command or count.
std::string journalDateError(const std::string& value);
std::string journalCommandError(const std::string& value);
std::string journalListingError(const std::string& value, int& last);

// The journal's page of help: its use, what it does, its examples (those of the platform).
extern const char* const JOURNAL_HELP_USAGE;
extern const char* const JOURNAL_HELP_WHAT;
extern const char* const JOURNAL_HELP_EXAMPLES;
extern const char* const JOURNAL_HELP_SUMMARY;

}  // namespace taxi::cli
