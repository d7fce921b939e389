#include "journal/record_chain.h"

namespace taxi::journal_detail {

namespace {

// What the hash is taken over, named at its start: a change of the form is a new name.
constexpr std::string_view LINK_FORM = "taxiprog journal link 1";

void addNumber(Sha256& hash, std::uint64_t value)
{
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
    hash.add(bytes, sizeof bytes);
}

}  // namespace

LinkHash::LinkHash(LinkPart part, std::int64_t link, std::int64_t record, std::string_view previousHash)
{
    add(StoredValue::Kind::TEXT, 0, LINK_FORM);
    const char partByte = static_cast<char>(part);
    hash_.add(&partByte, 1);
    addNumber(hash_, static_cast<std::uint64_t>(link));
    addNumber(hash_, static_cast<std::uint64_t>(record));
    add(StoredValue::Kind::TEXT, 0, previousHash);
}

void LinkHash::add(StoredValue::Kind kind, std::int64_t integer, std::string_view bytes)
{
    const auto kindByte = static_cast<std::uint8_t>(kind);
    hash_.add(&kindByte, 1);
    switch (kind) {
    case StoredValue::Kind::NONE: break;
    case StoredValue::Kind::INTEGER: addNumber(hash_, static_cast<std::uint64_t>(integer)); break;
    case StoredValue::Kind::TEXT:
    case StoredValue::Kind::BLOB:
        addNumber(hash_, bytes.size());
        hash_.add(bytes);
        break;
    }
}

void LinkHash::add(const StoredRow& row)
{
    for (const StoredValue& value : row) add(value);
}

void LinkHash::startChange(std::size_t values)
{
    // A mark between the link's values and each change, with the change's count of values.
    const std::uint8_t mark = 0xFF;
    hash_.add(&mark, 1);
    addNumber(hash_, values);
    ++changes_;
}

void LinkHash::addChange(const StoredRow& change)
{
    startChange(change.size());
    add(change);
}

std::string LinkHash::finish()
{
    const std::uint8_t mark = 0xFE;
    hash_.add(&mark, 1);
    addNumber(hash_, changes_);
    return hexText(hash_.digest());
}

std::string linkHash(LinkPart part, std::int64_t link, std::int64_t record, std::string_view previousHash,
                     const StoredRow& values, const std::vector<StoredRow>& changes)
{
    LinkHash hash(part, link, record, previousHash);
    hash.add(values);
    for (const StoredRow& change : changes) hash.addChange(change);
    return hash.finish();
}

}  // namespace taxi::journal_detail
