#include "journal/journal.h"

#include <iterator>
#include <system_error>

#include "journal/journal_schema.h"
#include "journal/record_chain.h"
#include "journal/record_columns.h"
#include "journal/sqlite_file.h"

namespace taxi {

using namespace journal_detail;

struct Journal::Connection {
    Database database;
};

namespace {

// How long a step waits for another process that holds the journal's write lock.
constexpr int BUSY_TIMEOUT_MS = 10000;
constexpr int LATEST_VERSION = SCHEMA_STEPS[std::size(SCHEMA_STEPS) - 1].version;
static_assert(LATEST_VERSION == JOURNAL_SCHEMA_VERSION, "the last step of the layout is the journal's version");

constexpr const char* FOREIGN_FILE_TEXT = "это база SQLite другой программы, не журнал taxiprog";

template <std::size_t N>
std::string columnList(const std::array<const char*, N>& columns)
{
    std::string list;
    for (const char* column : columns) list += (list.empty() ? "" : ", ") + std::string(column);
    return list;
}

std::string placeholders(std::size_t count)
{
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += i == 0 ? "?" : ", ?";
    return list;
}

// A query's integer, or its failure.
JournalResult<std::int64_t> integerOf(Database& database, const char* sql)
{
    const Prepared statement = database.prepared(sql);
    if (!statement->step()) {
        const std::string failure = statement->failure();
        return {std::nullopt, failure.empty() ? "ошибка SQLite: нет значения" : failure};
    }
    return {statement->integer(0), {}};
}

// What the file says it is.
struct FileMarks {
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;  // tables, indexes and the like
};

JournalResult<FileMarks> marksOf(Database& database)
{
    FileMarks marks;
    for (auto [sql, into] :
         {std::pair{"PRAGMA application_id", &marks.applicationId}, std::pair{"PRAGMA user_version", &marks.version},
          std::pair{"SELECT count(*) FROM sqlite_schema", &marks.objects}}) {
        const JournalResult<std::int64_t> value = integerOf(database, sql);
        if (!value) return {std::nullopt, value.failure};
        *into = *value.value;
    }
    return {marks, {}};
}

// The same from one snapshot of the file. A process making a new journal commits its tables and
// its marks at once; three reads apart could see its tables and not yet its marks, and refuse the
// journal as another program's.
JournalResult<FileMarks> marksTogether(Database& database)
{
    if (std::string failure = database.execute("BEGIN"); !failure.empty()) return {std::nullopt, failure};
    JournalResult<FileMarks> marks = marksOf(database);
    database.execute("COMMIT");
    return marks;
}

// Why the file is not a journal this program may use; "" when it is one, or a new file.
std::string refusalOf(const FileMarks& marks)
{
    const bool isNew = marks.applicationId == 0 && marks.version == 0 && marks.objects == 0;
    if (!isNew && marks.applicationId != JOURNAL_APPLICATION_ID) return FOREIGN_FILE_TEXT;
    if (marks.version > LATEST_VERSION)
        return "журнал записан более новой версией taxiprog (версия схемы " + std::to_string(marks.version) +
               ", эта программа знает до " + std::to_string(LATEST_VERSION) + ")";
    return {};
}

// Brings a new or older file up to the latest layout, in one transaction that looks at the file
// again once it holds the lock: another process may have done it meanwhile.
std::string upgrade(Database& database)
{
    WriteTransaction transaction(database);
    if (!transaction.failure().empty()) return transaction.failure();
    const JournalResult<FileMarks> marks = marksOf(database);
    if (!marks) return marks.failure;
    if (std::string refusal = refusalOf(*marks.value); !refusal.empty()) return refusal;
    if (marks.value->version == LATEST_VERSION) return {};
    for (const SchemaStep& step : SCHEMA_STEPS) {
        if (step.version <= marks.value->version) continue;
        if (std::string failure = database.execute(step.sql); !failure.empty()) return failure;
    }
    const std::string marking = "PRAGMA application_id = " + std::to_string(JOURNAL_APPLICATION_ID) +
                                "; PRAGMA user_version = " + std::to_string(LATEST_VERSION);
    if (std::string failure = database.execute(marking.c_str()); !failure.empty()) return failure;
    return transaction.commit();
}

// taxi_meter_holds(lines, part): whether the meter of a block's lines holds part in any letter case.
void meterHoldsFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    const auto* lines = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const auto* part = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
    if (!part) {
        sqlite3_result_int(context, 1);
        return;
    }
    sqlite3_result_int(context, meterHolds(meterOfLines(lines ? lines : ""), part) ? 1 : 0);
}

// Puts the file in WAL mode (a file made by this program is in it already). The switch takes the
// file whole for a moment, and SQLite does not wait for it as it waits for a lock: another process
// making the same new journal may hold it just then, so it is tried again within the busy timeout.
std::string toWriteAheadLog(Database& database)
{
    constexpr int PAUSE_MS = 5;
    for (int waited = 0;; waited += PAUSE_MS) {
        Statement mode(database.handle(), "PRAGMA journal_mode = WAL");
        if (mode.step()) {
            if (mode.text(0) == "wal") return {};
            return "журнал не переводится в режим WAL (" + mode.text(0) + ")";
        }
        if ((sqlite3_errcode(database.handle()) & 0xff) != SQLITE_BUSY || waited >= BUSY_TIMEOUT_MS)
            return mode.failure();
        sqlite3_sleep(PAUSE_MS);
    }
}

std::string configure(Database& database, JournalAccess access)
{
    sqlite3_busy_timeout(database.handle(), BUSY_TIMEOUT_MS);
    const JournalResult<FileMarks> marks = marksTogether(database);
    if (!marks) return marks.failure;
    if (std::string refusal = refusalOf(*marks.value); !refusal.empty()) return refusal;
    // A new file takes pages of 16 KiB: a record of a write, with its three blocks, fits one, where
    // the default 4 KiB would spill it over several; a check of a large journal reads fewer pages.
    if (marks.value->objects == 0)
        if (std::string failure = database.execute("PRAGMA page_size = 16384"); !failure.empty()) return failure;
    if (access == JournalAccess::WRITE) {
        // The write-ahead log: readers never wait for a writer, and a killed writer leaves the
        // file as its last commit left it.
        if (std::string failure = toWriteAheadLog(database); !failure.empty()) return failure;
    }
    if (std::string failure = database.execute("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON"); !failure.empty())
        return failure;
    if (marks.value->version < LATEST_VERSION)
        if (std::string failure = upgrade(database); !failure.empty()) return failure;
    const int code = sqlite3_create_function_v2(database.handle(), "taxi_meter_holds", 2,
                                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                                meterHoldsFunction, nullptr, nullptr, nullptr);
    return failureText(database.handle(), code);
}

// The last link of the chain: its number (0 for none) and hash.
struct Link {
    std::int64_t number = 0;
    std::string hash = FIRST_PREVIOUS_HASH;
};

JournalResult<Link> lastLink(Database& database)
{
    Link last;
    for (const char* sql : {"SELECT open_link, open_hash FROM records ORDER BY open_link DESC LIMIT 1",
                            "SELECT close_link, close_hash FROM records WHERE close_link IS NOT NULL "
                            "ORDER BY close_link DESC LIMIT 1"}) {
        const Prepared statement = database.prepared(sql);
        if (statement->step()) {
            if (statement->integer(0) > last.number) last = {statement->integer(0), statement->text(1)};
        } else if (!statement->failure().empty()) {
            return {std::nullopt, statement->failure()};
        }
    }
    return {last, {}};
}

// The columns every reading of whole records takes, in this order.
const std::string RECORD_COLUMNS =
    "number, " + columnList(OPEN_COLUMNS) + ", " + columnList(CLOSE_COLUMNS) + ", close_link IS NOT NULL";
constexpr int FIRST_OPEN_COLUMN = 1;
constexpr int FIRST_CLOSE_COLUMN = FIRST_OPEN_COLUMN + static_cast<int>(OPEN_COLUMNS.size());
constexpr int CLOSED_COLUMN = FIRST_CLOSE_COLUMN + static_cast<int>(CLOSE_COLUMNS.size());

StoredRow rowOf(const Statement& statement, int first, std::size_t count)
{
    StoredRow row;
    row.reserve(count);
    for (std::size_t i = 0; i < count; ++i) row.push_back(statement.column(first + static_cast<int>(i)));
    return row;
}

std::string unreadableRecordText(std::int64_t number)
{
    return "запись " + std::to_string(number) + " не читается: ее поля не те, что пишет программа (journal check)";
}

// The changed lines of one record.
JournalResult<std::vector<LineChange>> changesOf(Database& database, std::int64_t number)
{
    const Prepared statement =
        database.prepared("SELECT " + columnList(CHANGE_COLUMNS) + " FROM changes WHERE record = ? ORDER BY line");
    statement->bind(1, number);
    std::vector<LineChange> changes;
    while (statement->step()) {
        const std::optional<LineChange> change = lineChangeOf(rowOf(*statement, 0, CHANGE_COLUMNS.size()));
        if (!change) return {std::nullopt, unreadableRecordText(number)};
        changes.push_back(*change);
    }
    if (!statement->failure().empty()) return {std::nullopt, statement->failure()};
    return {std::move(changes), {}};
}

// The record of the statement's row, with its changed lines.
JournalResult<JournalRecord> recordOf(Database& database, const Statement& statement)
{
    JournalRecord record;
    record.number = statement.integer(0);
    const std::optional<RecordStart> start = recordStartOf(rowOf(statement, FIRST_OPEN_COLUMN, OPEN_COLUMNS.size()));
    if (!start) return {std::nullopt, unreadableRecordText(record.number)};
    record.start = *start;
    if (statement.integer(CLOSED_COLUMN) != 0) {
        record.end = recordEndOf(rowOf(statement, FIRST_CLOSE_COLUMN, CLOSE_COLUMNS.size()));
        if (!record.end) return {std::nullopt, unreadableRecordText(record.number)};
        JournalResult<std::vector<LineChange>> changes = changesOf(database, record.number);
        if (!changes) return {std::nullopt, changes.failure};
        record.changes = std::move(*changes.value);
    }
    return {std::move(record), {}};
}

// The WHERE clause of a filter and the values it binds, in order.
struct Condition {
    std::string sql;
    std::vector<StoredValue> values;

    void add(const char* condition, StoredValue value)
    {
        sql += sql.empty() ? " WHERE " : " AND ";
        sql += condition;
        values.push_back(std::move(value));
    }
};

Condition conditionOf(const RecordFilter& filter)
{
    Condition condition;
    if (filter.sinceMs) condition.add("started_at_ms >= ?", StoredValue::of(*filter.sinceMs));
    if (filter.untilMs) condition.add("started_at_ms <= ?", StoredValue::of(*filter.untilMs));
    if (filter.portNumber) condition.add("port_number = ?", StoredValue::of(*filter.portNumber));
    if (filter.command) condition.add("command = ?", StoredValue::text(commandWord(*filter.command)));
    // The meter's header line 1 is the first line of the block read, else before, else sent.
    if (filter.meter)
        condition.add("taxi_meter_holds(coalesce(block_read, block_before, block_sent), ?)",
                      StoredValue::text(*filter.meter));
    return condition;
}

// One problem a check found, at the record it names.
struct Problem {
    std::int64_t record = 0;
    std::string text;
};

// Keeps the problem of the lowest record number: the first record that does not match.
void keepFirst(std::optional<Problem>& first, Problem problem)
{
    if (!first || problem.record < first->record) first = std::move(problem);
}

std::string recordText(std::int64_t number) { return "запись " + std::to_string(number); }

// Adds a statement's columns first..first + count - 1 to a link's hash, as they are stored.
void addColumns(LinkHash& hash, const Statement& statement, int first, std::size_t count)
{
    for (int i = first; i < first + static_cast<int>(count); ++i) {
        const StoredValue::Kind kind = statement.kindOf(i);
        hash.add(kind, kind == StoredValue::Kind::INTEGER ? statement.integer(i) : 0,
                 kind == StoredValue::Kind::TEXT || kind == StoredValue::Kind::BLOB ? statement.bytes(i)
                                                                                    : std::string_view());
    }
}

// Every record against its own links' hashes, in the order of the records' numbers, with its
// changed lines read beside it in the same order. The hashes are taken over the stored values in
// place: a check reads gigabytes.
JournalStatus checkRecords(Database& database, ChainCheck& result, std::optional<Problem>& problem)
{
    Statement records(database.handle(),
                      "SELECT number, " + columnList(OPEN_COLUMNS) + ", open_link, open_previous_hash, open_hash, " +
                          columnList(CLOSE_COLUMNS) +
                          ", close_link, close_previous_hash, close_hash FROM records ORDER BY number");
    Statement changes(database.handle(),
                      "SELECT record, " + columnList(CHANGE_COLUMNS) + " FROM changes ORDER BY record, line");
    constexpr int OPEN_LINK = 1 + static_cast<int>(OPEN_COLUMNS.size());
    constexpr int CLOSE_FIRST = OPEN_LINK + 3;
    constexpr int CLOSE_LINK = CLOSE_FIRST + static_cast<int>(CLOSE_COLUMNS.size());
    const auto orphanChanges = [&](std::int64_t record) {
        keepFirst(problem, {record, recordText(record) + ": изменения строк без самой записи"});
    };
    bool changeWaiting = changes.step();
    while (records.step()) {
        const std::int64_t number = records.integer(0);
        ++result.records;
        // Changed lines of a record that is not there come before the next record's.
        for (; changeWaiting && changes.integer(0) < number; changeWaiting = changes.step())
            orphanChanges(changes.integer(0));

        LinkHash opening(LinkPart::OPENING, records.integer(OPEN_LINK), number, records.bytes(OPEN_LINK + 1));
        addColumns(opening, records, 1, OPEN_COLUMNS.size());
        const bool openingHolds = opening.finish() == records.bytes(OPEN_LINK + 2);

        if (records.kindOf(CLOSE_LINK) == StoredValue::Kind::NONE) {
            ++result.unfinished;
            bool closingEmpty = true;
            for (int i = CLOSE_FIRST; i < CLOSE_LINK + 3; ++i)
                closingEmpty = closingEmpty && records.kindOf(i) == StoredValue::Kind::NONE;
            const bool hasChanges = changeWaiting && changes.integer(0) == number;
            for (; changeWaiting && changes.integer(0) == number; changeWaiting = changes.step()) {}
            if (!openingHolds)
                keepFirst(problem, {number, recordText(number) + ": поля, записанные при ее открытии, изменены"});
            else if (!closingEmpty || hasChanges)
                keepFirst(problem, {number, recordText(number) + ": у незавершенной записи есть поля завершения"});
            continue;
        }
        LinkHash closing(LinkPart::CLOSING, records.integer(CLOSE_LINK), number, records.bytes(CLOSE_LINK + 1));
        addColumns(closing, records, CLOSE_FIRST, CLOSE_COLUMNS.size());
        for (; changeWaiting && changes.integer(0) == number; changeWaiting = changes.step()) {
            closing.startChange(CHANGE_COLUMNS.size());
            addColumns(closing, changes, 1, CHANGE_COLUMNS.size());
        }
        if (!openingHolds)
            keepFirst(problem, {number, recordText(number) + ": поля, записанные при ее открытии, изменены"});
        else if (closing.finish() != records.bytes(CLOSE_LINK + 2))
            keepFirst(problem, {number, recordText(number) + ": поля, записанные при ее завершении, изменены"});
    }
    if (!records.failure().empty()) return {records.failure()};
    for (; changeWaiting; changeWaiting = changes.step()) orphanChanges(changes.integer(0));
    if (!changes.failure().empty()) return {changes.failure()};
    return {};
}

// The links in the order they were written: numbered 1, 2, 3... with no gap, each holding the
// hash of the one before it.
JournalStatus checkChain(Database& database, ChainCheck& result, std::optional<Problem>& problem)
{
    Statement links(database.handle(),
                    "SELECT number, link, previous, hash FROM ("
                    "SELECT number, open_link AS link, open_previous_hash AS previous, open_hash AS hash FROM records "
                    "UNION ALL SELECT number, close_link, close_previous_hash, close_hash FROM records "
                    "WHERE close_link IS NOT NULL) ORDER BY link");
    std::int64_t expected = 1;
    std::int64_t previousRecord = 0;
    std::string previousHash = FIRST_PREVIOUS_HASH;
    while (links.step()) {
        const std::int64_t number = links.integer(0);
        const std::int64_t link = links.integer(1);
        if (link != expected) {
            const std::string missing = link > expected + 1 ? std::to_string(expected) + "–" + std::to_string(link - 1)
                                                            : std::to_string(expected);
            keepFirst(problem, {number, link > expected ? recordText(number) + ": перед ней нет звеньев цепочки " +
                                                              missing + " (записи удалены)"
                                                        : recordText(number) + ": звено цепочки " +
                                                              std::to_string(link) + " повторяется"});
            return {};
        }
        if (links.text(2) != previousHash) {
            keepFirst(problem, {number, recordText(number) + ": не сходится с предыдущим звеном цепочки (" +
                                            (previousRecord ? recordText(previousRecord) : std::string("начало")) +
                                            " изменена или подменена)"});
            return {};
        }
        ++result.links;
        expected = link + 1;
        previousRecord = number;
        previousHash = links.text(3);
    }
    if (!links.failure().empty()) return {links.failure()};
    result.lastHash = previousHash;
    return {};
}

}  // namespace

Journal::Journal(std::unique_ptr<Connection> connection, std::filesystem::path path)
    : connection_(std::move(connection)), path_(std::move(path))
{
}

Journal::Journal(Journal&& other) noexcept = default;
Journal& Journal::operator=(Journal&& other) noexcept = default;
Journal::~Journal() = default;

JournalResult<Journal> Journal::open(const std::filesystem::path& path, JournalAccess access)
{
    auto connection = std::make_unique<Connection>();
    std::string failure = connection->database.open(path, access == JournalAccess::WRITE);
    if (!failure.empty()) {
        std::error_code error;
        if (access == JournalAccess::READ && !std::filesystem::exists(path, error) && !error)
            failure = "журнала нет: файл не найден";
        return {std::nullopt, failure};
    }
    if (failure = configure(connection->database, access); !failure.empty()) return {std::nullopt, failure};
    return {Journal(std::move(connection), path), {}};
}

JournalResult<std::int64_t> Journal::beginRecord(const RecordStart& start)
{
    Database& database = connection_->database;
    WriteTransaction transaction(database);
    if (!transaction.failure().empty()) return {std::nullopt, transaction.failure()};
    const JournalResult<std::int64_t> last =
        integerOf(database, "SELECT coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'records'), 0)");
    if (!last) return {std::nullopt, last.failure};
    const JournalResult<Link> link = lastLink(database);
    if (!link) return {std::nullopt, link.failure};

    const std::int64_t number = *last.value + 1;
    const std::int64_t linkNumber = link.value->number + 1;
    const StoredRow values = openRow(start);
    const Prepared insert = database.prepared("INSERT INTO records (number, " + columnList(OPEN_COLUMNS) +
                                              ", open_link, open_previous_hash, open_hash) VALUES (" +
                                              placeholders(OPEN_COLUMNS.size() + 4) + ")");
    int index = 1;
    insert->bind(index++, number);
    for (const StoredValue& value : values) insert->bind(index++, value);
    insert->bind(index++, linkNumber);
    insert->bind(index++, link.value->hash);
    insert->bind(index++, linkHash(LinkPart::OPENING, linkNumber, number, link.value->hash, values));
    if (insert->step() || !insert->failure().empty()) return {std::nullopt, insert->failure()};
    if (std::string failure = transaction.commit(); !failure.empty()) return {std::nullopt, failure};
    return {number, {}};
}

JournalStatus Journal::finishRecord(std::int64_t number, const RecordEnd& end)
{
    Database& database = connection_->database;
    WriteTransaction transaction(database);
    if (!transaction.failure().empty()) return {transaction.failure()};
    const Prepared opened = database.prepared("SELECT " + RECORD_COLUMNS + " FROM records WHERE number = ?");
    opened->bind(1, number);
    if (!opened->step())
        return {opened->failure().empty() ? "нет записи " + std::to_string(number) : opened->failure()};
    if (opened->integer(CLOSED_COLUMN) != 0) return {"запись " + std::to_string(number) + " уже завершена"};
    const std::optional<RecordStart> start = recordStartOf(rowOf(*opened, FIRST_OPEN_COLUMN, OPEN_COLUMNS.size()));
    if (!start) return {unreadableRecordText(number)};
    const JournalResult<Link> link = lastLink(database);
    if (!link) return {link.failure};

    const std::int64_t linkNumber = link.value->number + 1;
    const StoredRow values = closeRow(end);
    const std::vector<LineChange> changes = lineChanges(*start, end);
    std::vector<StoredRow> changeRows;
    for (const LineChange& change : changes) changeRows.push_back(changeRow(change));

    std::string assignments;
    for (const char* column : CLOSE_COLUMNS) assignments += std::string(column) + " = ?, ";
    const Prepared update =
        database.prepared("UPDATE records SET " + assignments +
                          "close_link = ?, close_previous_hash = ?, close_hash = ? WHERE number = ?");
    int index = 1;
    for (const StoredValue& value : values) update->bind(index++, value);
    update->bind(index++, linkNumber);
    update->bind(index++, link.value->hash);
    update->bind(index++, linkHash(LinkPart::CLOSING, linkNumber, number, link.value->hash, values, changeRows));
    update->bind(index++, number);
    if (update->step() || !update->failure().empty()) return {update->failure()};

    const Prepared insert = database.prepared("INSERT INTO changes (record, " + columnList(CHANGE_COLUMNS) +
                                              ") VALUES (" + placeholders(CHANGE_COLUMNS.size() + 1) + ")");
    for (const StoredRow& row : changeRows) {
        insert->reset();
        insert->bind(1, number);
        for (std::size_t i = 0; i < row.size(); ++i) insert->bind(static_cast<int>(i) + 2, row[i]);
        if (insert->step() || !insert->failure().empty()) return {insert->failure()};
    }
    return {transaction.commit()};
}

JournalStatus Journal::writeMany(const std::function<bool(Journal&)>& write)
{
    Database& database = connection_->database;
    WriteTransaction transaction(database);
    if (!transaction.failure().empty()) return {transaction.failure()};
    database.stepFailed = false;
    const bool written = write(*this);
    if (database.stepFailed || !written) return {"записи не сохранены: шаг не удался"};
    return {transaction.commit()};
}

JournalStatus Journal::forEachRecord(const RecordFilter& filter, RecordOrder order,
                                     const std::function<bool(const JournalRecord&)>& see)
{
    Database& database = connection_->database;
    const Condition condition = conditionOf(filter);
    Statement select(database.handle(), "SELECT " + RECORD_COLUMNS + " FROM records" + condition.sql +
                                            " ORDER BY number " +
                                            (order == RecordOrder::NEWEST_FIRST ? "DESC" : "ASC"));
    for (std::size_t i = 0; i < condition.values.size(); ++i) select.bind(static_cast<int>(i) + 1, condition.values[i]);
    while (select.step()) {
        JournalResult<JournalRecord> record = recordOf(database, select);
        if (!record) return {record.failure};
        if (!see(*record.value)) return {};
    }
    return {select.failure()};
}

JournalResult<std::vector<JournalRecord>> Journal::list(const RecordFilter& filter, std::size_t limit,
                                                        RecordOrder order)
{
    std::vector<JournalRecord> records;
    if (limit == 0) return {std::move(records), {}};
    JournalStatus status = forEachRecord(filter, order, [&](const JournalRecord& record) {
        records.push_back(record);
        return records.size() < limit;
    });
    if (!status) return {std::nullopt, status.failure};
    return {std::move(records), {}};
}

JournalResult<std::optional<JournalRecord>> Journal::record(std::int64_t number)
{
    Database& database = connection_->database;
    const Prepared select = database.prepared("SELECT " + RECORD_COLUMNS + " FROM records WHERE number = ?");
    select->bind(1, number);
    if (!select->step()) {
        if (!select->failure().empty()) return {std::nullopt, select->failure()};
        return {std::optional<JournalRecord>(), {}};
    }
    JournalResult<JournalRecord> record = recordOf(database, *select);
    if (!record) return {std::nullopt, record.failure};
    return {std::optional<JournalRecord>(std::move(*record.value)), {}};
}

JournalResult<ChainCheck> Journal::check()
{
    Database& database = connection_->database;
    ChainCheck result;
    {
        Statement integrity(database.handle(), "PRAGMA integrity_check(1)");
        if (!integrity.step()) return {std::nullopt, integrity.failure()};
        if (integrity.text(0) != "ok") {
            result.whole = false;
            result.problem = "файл журнала поврежден: " + integrity.text(0);
            return {result, {}};
        }
    }
    // One snapshot for both passes: a record written meanwhile is in both or in neither.
    if (std::string failure = database.execute("BEGIN"); !failure.empty()) return {std::nullopt, failure};
    std::optional<Problem> problem;
    JournalStatus status = checkRecords(database, result, problem);
    if (status) status = checkChain(database, result, problem);
    database.execute("COMMIT");
    if (!status) return {std::nullopt, status.failure};
    if (problem) {
        result.whole = false;
        result.firstBadRecord = problem->record;
        result.problem = problem->text;
    }
    return {result, {}};
}

}  // namespace taxi
