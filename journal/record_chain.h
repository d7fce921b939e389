// The chain that makes the journal tamper-evident. Every write to the journal is a link: the
// opening of a record, and its closing. Links are numbered from 1 in the order they were written,
// whatever record they belong to, and each holds the SHA-256 of the link before it and its own,
// taken over that hash, its place, its record's number and the values it wrote. Changing a
// value, or a hash, breaks the link; taking a link out breaks the numbering. Internal to the
// journal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/record_columns.h"

namespace taxi::journal_detail {

// The previous hash of the first link.
inline const std::string FIRST_PREVIOUS_HASH(64, '0');

enum class LinkPart : char { OPENING = 'O', CLOSING = 'C' };

// SHA-256, as 64 hex digits, of one link: its part, its number, its record's number, the hash of
// the link before it and the values it wrote (a closing's changed lines too).
std::string linkHash(LinkPart part, std::int64_t link, std::int64_t record, const std::string& previousHash,
                     const StoredRow& values, const std::vector<StoredRow>& changes = {});

}  // namespace taxi::journal_detail
