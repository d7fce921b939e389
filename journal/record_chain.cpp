#include "journal/record_chain.h"

#include "journal/sha256.h"

namespace taxi::journal_detail {

namespace {

// What the hash is taken over, in a form no two different links share: every value with its
// kind and length in front.
constexpr std::string_view LINK_FORM = "taxiprog journal link 1";

void addNumber(Sha256& hash, std::uint64_t value)
{
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
    hash.add(bytes, sizeof bytes);
}

void addValue(Sha256& hash, const StoredValue& value)
{
    const auto kind = static_cast<std::uint8_t>(value.kind);
    hash.add(&kind, 1);
    switch (value.kind) {
    case StoredValue::Kind::NONE: break;
    case StoredValue::Kind::INTEGER: addNumber(hash, static_cast<std::uint64_t>(value.integer)); break;
    case StoredValue::Kind::TEXT:
    case StoredValue::Kind::BLOB:
        addNumber(hash, value.bytes.size());
        hash.add(value.bytes);
        break;
    }
}

void addRow(Sha256& hash, const StoredRow& row)
{
    addNumber(hash, row.size());
    for (const StoredValue& value : row) addValue(hash, value);
}

}  // namespace

std::string linkHash(LinkPart part, std::int64_t link, std::int64_t record, const std::string& previousHash,
                     const StoredRow& values, const std::vector<StoredRow>& changes)
{
    Sha256 hash;
    addValue(hash, StoredValue::text(std::string(LINK_FORM)));
    const char partByte = static_cast<char>(part);
    hash.add(&partByte, 1);
    addNumber(hash, static_cast<std::uint64_t>(link));
    addNumber(hash, static_cast<std::uint64_t>(record));
    addValue(hash, StoredValue::text(previousHash));
    addRow(hash, values);
    addNumber(hash, changes.size());
    for (const StoredRow& change : changes) addRow(hash, change);
    return hexText(hash.digest());
}

}  // namespace taxi::journal_detail
