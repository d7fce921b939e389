// The little of SQLite's C interface the journal uses, held by handles that close themselves, and
// SQLite's failures in the operator's words. Internal to the journal: nothing outside journal/
// sees SQLite.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "journal/record_columns.h"

namespace taxi::journal_detail {

// Why an operation failed, from SQLite's code and, for a file that does not open, the system's.
std::string failureText(sqlite3* database, int code);

class Statement;

// A use of a kept statement: reset when the use ends, so that a statement stopped at a row does
// not hold the connection's read snapshot (and with it a stale view of the journal) afterwards.
class Prepared {
public:
    explicit Prepared(Statement& statement) : statement_(statement) {}
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared();

    Statement* operator->() const { return &statement_; }
    Statement& operator*() const { return statement_; }

private:
    Statement& statement_;
};

class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Opens the file (UTF-8 path, as SQLite takes it on every system); a failure text, or "".
    std::string open(const std::filesystem::path& path, bool create);

    sqlite3* handle() const { return database_; }

    // Runs statements that take no values and give no rows; a failure text, or "".
    std::string execute(const char* sql);

    // A statement prepared once for this connection and kept, reset and ready for its values: the
    // steps that every record takes, which a batch of a million records repeats.
    Prepared prepared(const std::string& sql);

    // Set when a step inside an open transaction failed: that transaction must not commit.
    bool stepFailed = false;

private:
    sqlite3* database_ = nullptr;
    std::map<std::string, std::unique_ptr<Statement>> prepared_;
};

class Statement {
public:
    Statement(sqlite3* database, std::string_view sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // The failure of preparing, or of the last step; "" when none.
    const std::string& failure() const { return failure_; }
    bool preparationFailed() const { return statement_ == nullptr; }

    // Values from 1, as SQLite counts them.
    Statement& bind(int index, const StoredValue& value);
    Statement& bind(int index, std::int64_t value) { return bind(index, StoredValue::of(value)); }
    Statement& bind(int index, std::string_view text) { return bind(index, StoredValue::text(std::string(text))); }

    // True with a row to read; false when done or failed (failure() tells which).
    bool step();
    void reset();

    StoredValue column(int index) const;
    // The same without a copy, good until the next step: a text's or a blob's bytes in place.
    StoredValue::Kind kindOf(int index) const;
    std::string_view bytes(int index) const;
    std::int64_t integer(int index) const;
    std::string text(int index) const;

private:
    sqlite3* database_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::string failure_;
};

// BEGIN IMMEDIATE: the write lock taken at once (waiting for another writer as long as the busy
// timeout allows), so what the transaction reads stays the latest until it commits. Rolled back
// unless committed. Inside a transaction already open (a batch of records), it is part of that one
// and commits nothing itself.
class WriteTransaction {
public:
    explicit WriteTransaction(Database& database);
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    ~WriteTransaction();

    const std::string& failure() const { return failure_; }
    // A failure text, or "".
    std::string commit();

private:
    Database& database_;
    bool open_ = false;    // this one began the transaction
    bool joined_ = false;  // it is part of one begun before
    bool committed_ = false;
    std::string failure_;
};

}  // namespace taxi::journal_detail
