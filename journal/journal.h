// The workshop journal: one record for each exchange with a meter, kept in a SQLite 3 file that
// other tools can open too. All of the journal's SQL is in journal/; the rest of the program sees
// records. A program opens the journal once and, for each exchange:
//
//     JournalResult<Journal> journal = Journal::open(path, JournalAccess::WRITE);
//     JournalResult<std::int64_t> number = journal.value->beginRecord(start);  // before the first frame
//     ... the exchange ...
//     journal.value->finishRecord(*number.value, end);                          // with its ending
//
// A record opened and never finished (the program killed, the machine off) stays as it was written
// and reads as unfinished. Several processes may write one journal at once: each step is one
// transaction that takes the journal's write lock first, so no record is lost and the chain stays
// in one line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_record.h"

namespace taxi {

// What the version of the file's layout (PRAGMA user_version) is; a newer file is not opened.
inline constexpr int JOURNAL_SCHEMA_VERSION = 1;
// The file's mark (PRAGMA application_id): "TXPJ". A SQLite file with another mark is not ours.
inline constexpr std::int32_t JOURNAL_APPLICATION_ID = 0x5458504A;

// A value, or why there is none in the operator's words.
template <typename Value>
struct JournalResult {
    std::optional<Value> value;
    std::string failure;
    explicit operator bool() const { return value.has_value(); }
};

// Done, or why not.
struct JournalStatus {
    std::string failure;
    explicit operator bool() const { return failure.empty(); }
};

enum class JournalAccess {
    READ,   // the file must exist; nothing is written but the layout's upgrade
    WRITE,  // a missing file is made (and the program's own folder for it)
};

// Which records a listing takes; every filter that is set must hold.
struct RecordFilter {
    std::optional<std::int64_t> sinceMs = {};  // started at or after (UTC)
    std::optional<std::int64_t> untilMs = {};  // started at or before (UTC)
    std::optional<int> portNumber = {};        // COMn
    std::optional<RecordCommand> command = {};
    std::optional<std::string> meter = {};  // a part of the meter's header line 1, in any letter case
};

enum class RecordOrder { NEWEST_FIRST, OLDEST_FIRST };

// What `check` found: whole, or the first record that does not match and why.
struct ChainCheck {
    bool whole = true;
    std::int64_t records = 0;
    std::int64_t unfinished = 0;
    std::int64_t links = 0;
    std::string lastHash;  // the last link's hash: a report that prints it anchors the journal
    std::optional<std::int64_t> firstBadRecord;
    std::string problem;  // in the operator's words; empty when whole
};

class Journal {
public:
    // Opens the file and then checks it: a file that is no SQLite database, a SQLite database of
    // another program, a journal of a newer layout or a damaged one is refused with its reason,
    // and never written. An empty file (or, for WRITE, a missing one) becomes a new journal.
    static JournalResult<Journal> open(const std::filesystem::path& path, JournalAccess access);

    Journal(Journal&& other) noexcept;
    Journal& operator=(Journal&& other) noexcept;
    ~Journal();

    const std::filesystem::path& path() const { return path_; }

    // Opens a record with what is known before the exchange; its number.
    JournalResult<std::int64_t> beginRecord(const RecordStart& start);
    // Closes it with its ending; the lines it changed follow from its blocks (lineChanges). A
    // record is closed once: a second close, or a number no record has, is refused.
    JournalStatus finishRecord(std::int64_t number, const RecordEnd& end);

    // Many steps in one transaction, which reaches the disk once, at its end: for an import, or a
    // benchmark's journal of a million records. When write gives false or a step fails, nothing of
    // it is kept. A program recording its exchanges takes one step at a time, so each record is on
    // the disk before the exchange goes on.
    JournalStatus writeMany(const std::function<bool(Journal&)>& write);

    // At most limit records that pass the filter, in that order.
    JournalResult<std::vector<JournalRecord>> list(const RecordFilter& filter, std::size_t limit,
                                                   RecordOrder order = RecordOrder::NEWEST_FIRST);
    // Every record that passes, one at a time, for exports of any size; stops when see gives false.
    JournalStatus forEachRecord(const RecordFilter& filter, RecordOrder order,
                                const std::function<bool(const JournalRecord&)>& see);
    // One record; nothing (and no failure) when no record has the number.
    JournalResult<std::optional<JournalRecord>> record(std::int64_t number);

    // The file's integrity, then every record against its own hashes and the chain's order.
    JournalResult<ChainCheck> check();

private:
    struct Connection;
    explicit Journal(std::unique_ptr<Connection> connection, std::filesystem::path path);

    std::unique_ptr<Connection> connection_;
    std::filesystem::path path_;
};

}  // namespace taxi
