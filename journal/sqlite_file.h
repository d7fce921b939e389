// The little of SQLite's C interface the journal uses, held by handles that close themselves, and
// SQLite's failures in the operator's words. Internal to the journal: nothing outside journal/
// sees SQLite.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "journal/record_columns.h"

namespace taxi::journal_detail {

// Why an operation failed, from SQLite's code and, for a file that does not open, the system's.
std::string failureText(sqlite3* database, int code);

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

private:
    sqlite3* database_ = nullptr;
};

class Statement {
public:
    Statement(sqlite3* database, std::string_view sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // The failure of preparing, or of the last step; "" when none.
    const std::string& failure() const { return failure_; }

    // Values from 1, as SQLite counts them.
    Statement& bind(int index, const StoredValue& value);
    Statement& bind(int index, std::int64_t value) { return bind(index, StoredValue::of(value)); }
    Statement& bind(int index, std::string_view text) { return bind(index, StoredValue::text(std::string(text))); }

    // True with a row to read; false when done or failed (failure() tells which).
    bool step();
    void reset();

    StoredValue column(int index) const;
    std::int64_t integer(int index) const;
    std::string text(int index) const;

private:
    sqlite3* database_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::string failure_;
};

// BEGIN IMMEDIATE: the write lock taken at once (waiting for another writer as long as the busy
// timeout allows), so what the transaction reads stays the latest until it commits. Rolled back
// unless committed.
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
    bool open_ = false;
    std::string failure_;
};

}  // namespace taxi::journal_detail
