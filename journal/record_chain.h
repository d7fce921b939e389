// The chain that makes the journal tamper-evident. Every write to the journal is a link: the
// opening of a record, and its closing. Links are numbered from 1 in the order they were written,
// whatever record they belong to, and each holds the SHA-256 of the link before it and its own,
// taken over that hash, its place, its record's number and the values it wrote. Changing a
// value, or a hash, breaks the link; taking a link out breaks the numbering. Internal to the
// journal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "journal/record_columns.h"
#include "journal/sha256.h"

namespace taxi::journal_detail {

// The previous hash of the first link.
inline const std::string FIRST_PREVIOUS_HASH(64, '0');

enum class LinkPart : char { OPENING = 'O', CLOSING = 'C' };

// The SHA-256 of one link, taken as its values come: its part, its number, its record's number
// and the hash of the link before it, then the values it wrote, then (a closing) its changed
// lines. Every value goes in with its kind and length, so no two different links hash alike.
class LinkHash {
public:
    LinkHash(LinkPart part, std::int64_t link, std::int64_t record, std::string_view previousHash);

    void add(StoredValue::Kind kind, std::int64_t integer, std::string_view bytes);
    void add(const StoredValue& value) { add(value.kind, value.integer, value.bytes); }
    void add(const StoredRow& row);
    // One changed line's values, after the link's own.
    void addChange(const StoredRow& change);
    void startChange(std::size_t values);

    // 64 hex digits.
    std::string finish();

private:
    Sha256 hash_;
    std::uint64_t changes_ = 0;
};

// A link's hash from rows held in memory, as a write makes it.
std::string linkHash(LinkPart part, std::int64_t link, std::int64_t record, std::string_view previousHash,
                     const StoredRow& values, const std::vector<StoredRow>& changes = {});

}  // namespace taxi::journal_detail
