// The layout of the journal's file and the steps that bring an older file up to it. A file's
// version is its PRAGMA user_version; step n takes a file of version n - 1 to version n, and a new
// file takes them all. A change of the layout is a new step at the end, never an edit of one
// before it: files of every version are out there. Internal to the journal.
#pragma once

namespace taxi::journal_detail {

struct SchemaStep {
    int version;      // what the file is after the step
    const char* sql;  // run in one transaction with the version's setting
};

// records: one row a record. What the opening wrote comes first, what the closing wrote after it;
// a record not closed has NULL in every closing column. Each part holds its link of the chain:
// its number among all links, the previous link's hash and its own (64 hex digits). The blocks are
// the 17 list lines joined by line feeds, beside their 276 bytes.
// changes: the list lines a closed record changed, before and after.
inline constexpr SchemaStep SCHEMA_STEPS[] = {
    {1, R"sql(
CREATE TABLE records (
    number INTEGER PRIMARY KEY AUTOINCREMENT,
    started_at_ms INTEGER NOT NULL,
    program TEXT NOT NULL,
    program_version TEXT NOT NULL,
    os_user TEXT NOT NULL,
    host TEXT NOT NULL,
    port_number INTEGER,
    device TEXT NOT NULL,
    command TEXT NOT NULL,
    password_kind TEXT,
    settings_path TEXT,
    settings_sha256 TEXT,
    clock_sent TEXT,
    block_sent TEXT,
    block_sent_bytes BLOB,
    block_before TEXT,
    block_before_bytes BLOB,
    open_link INTEGER NOT NULL UNIQUE,
    open_previous_hash TEXT NOT NULL,
    open_hash TEXT NOT NULL,
    ended_at_ms INTEGER,
    ending TEXT,
    message TEXT,
    lines_written TEXT,
    lines_unconfirmed TEXT,
    exit_code INTEGER,
    block_read TEXT,
    block_read_bytes BLOB,
    close_link INTEGER UNIQUE,
    close_previous_hash TEXT,
    close_hash TEXT
);
CREATE INDEX records_by_start ON records (started_at_ms);
CREATE TABLE changes (
    record INTEGER NOT NULL REFERENCES records (number),
    line INTEGER NOT NULL,
    old_value TEXT NOT NULL,
    new_value TEXT NOT NULL,
    confirmed INTEGER NOT NULL,
    PRIMARY KEY (record, line)
) WITHOUT ROWID;
)sql"},
};

}  // namespace taxi::journal_detail
