// A record as the journal's file stores it: the values of its columns, in the order the schema
// names them and the chain hashes them. Both the writing and the checking go through these rows,
// so a check hashes exactly what was written. Internal to the journal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_record.h"

namespace taxi::journal_detail {

// One stored value: SQL NULL, an integer, a text or a blob.
struct StoredValue {
    enum class Kind : unsigned char { NONE = 0, INTEGER = 1, TEXT = 2, BLOB = 3 };
    Kind kind = Kind::NONE;
    std::int64_t integer = 0;
    std::string bytes;  // a text's or a blob's

    static StoredValue none() { return {}; }
    static StoredValue of(std::int64_t value) { return {Kind::INTEGER, value, {}}; }
    static StoredValue text(std::string value) { return {Kind::TEXT, 0, std::move(value)}; }
    static StoredValue blob(std::string value) { return {Kind::BLOB, 0, std::move(value)}; }
    bool operator==(const StoredValue&) const = default;
};

using StoredRow = std::vector<StoredValue>;

// The columns of what a record holds from its opening, of its closing, and of one changed line.
inline constexpr std::array OPEN_COLUMNS = {
    "started_at_ms", "program",          "program_version", "os_user",
    "host",          "port_number",      "device",          "command",
    "password_kind", "settings_path",    "settings_sha256", "clock_sent",
    "block_sent",    "block_sent_bytes", "block_before",    "block_before_bytes",
};
inline constexpr std::array CLOSE_COLUMNS = {
    "ended_at_ms",       "ending",    "message",    "lines_written",
    "lines_unconfirmed", "exit_code", "block_read", "block_read_bytes",
};
inline constexpr std::array CHANGE_COLUMNS = {"line", "old_value", "new_value", "confirmed"};

StoredRow openRow(const RecordStart& start);
StoredRow closeRow(const RecordEnd& end);
StoredRow changeRow(const LineChange& change);

// Back from the stored values; nothing when a value is not one the journal writes (a word it does
// not know, a block of the wrong size, a text where a number belongs).
std::optional<RecordStart> recordStartOf(const StoredRow& row);
std::optional<RecordEnd> recordEndOf(const StoredRow& row);
std::optional<LineChange> lineChangeOf(const StoredRow& row);

// Line numbers as the file keeps them: "9,10,11"; and back.
std::string lineListText(const std::vector<int>& lines);
std::optional<std::vector<int>> lineListOf(const std::string& text);

}  // namespace taxi::journal_detail
