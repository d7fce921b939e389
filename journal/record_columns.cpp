#include "journal/record_columns.h"

#include <charconv>

namespace taxi::journal_detail {

namespace {

using Kind = StoredValue::Kind;

StoredValue optionalText(const std::optional<std::string>& text)
{
    return text ? StoredValue::text(*text) : StoredValue::none();
}

StoredValue optionalNumber(const std::optional<int>& number)
{
    return number ? StoredValue::of(*number) : StoredValue::none();
}

void appendBlock(StoredRow& row, const std::optional<JournalBlock>& block)
{
    row.push_back(block ? StoredValue::text(joinedLines(*block)) : StoredValue::none());
    row.push_back(block ? StoredValue::blob(block->bytes) : StoredValue::none());
}

// Reads a row's values one after another; any value of another kind than asked spoils the row.
class RowReader {
public:
    explicit RowReader(const StoredRow& row) : row_(row) {}

    bool good() const { return good_ && next_ == row_.size(); }

    const StoredValue& next()
    {
        static const StoredValue missing;
        if (next_ >= row_.size()) {
            good_ = false;
            return missing;
        }
        return row_[next_++];
    }

    std::int64_t integer()
    {
        const StoredValue& value = next();
        if (value.kind != Kind::INTEGER) good_ = false;
        return value.integer;
    }

    std::string text()
    {
        const StoredValue& value = next();
        if (value.kind != Kind::TEXT) good_ = false;
        return value.bytes;
    }

    std::optional<std::string> optionalText()
    {
        const StoredValue& value = next();
        if (value.kind == Kind::NONE) return std::nullopt;
        if (value.kind != Kind::TEXT) good_ = false;
        return value.bytes;
    }

    std::optional<int> optionalNumber()
    {
        const StoredValue& value = next();
        if (value.kind == Kind::NONE) return std::nullopt;
        if (value.kind != Kind::INTEGER || value.integer < INT32_MIN || value.integer > INT32_MAX) good_ = false;
        return static_cast<int>(value.integer);
    }

    // A word of a table: words(text) gives the value, or nothing for a word it does not know.
    template <typename Value>
    Value word(std::optional<Value> (*valueOf)(std::string_view))
    {
        const std::optional<Value> value = valueOf(text());
        if (!value) good_ = false;
        return value.value_or(Value{});
    }

    template <typename Value>
    std::optional<Value> optionalWord(std::optional<Value> (*valueOf)(std::string_view))
    {
        const std::optional<std::string> word = optionalText();
        if (!word) return std::nullopt;
        const std::optional<Value> value = valueOf(*word);
        if (!value) good_ = false;
        return value;
    }

    std::optional<JournalBlock> block()
    {
        const StoredValue& lines = next();
        const StoredValue& bytes = next();
        if (lines.kind == Kind::NONE && bytes.kind == Kind::NONE) return std::nullopt;
        const auto split = lines.kind == Kind::TEXT ? splitLines(lines.bytes) : std::nullopt;
        if (!split || bytes.kind != Kind::BLOB || bytes.bytes.size() != JOURNAL_BLOCK_BYTES) {
            good_ = false;
            return std::nullopt;
        }
        return JournalBlock{*split, bytes.bytes};
    }

    std::vector<int> lineList()
    {
        const std::optional<std::vector<int>> lines = lineListOf(text());
        if (!lines) good_ = false;
        return lines.value_or(std::vector<int>{});
    }

private:
    const StoredRow& row_;
    std::size_t next_ = 0;
    bool good_ = true;
};

}  // namespace

std::string lineListText(const std::vector<int>& lines)
{
    std::string text;
    for (const int line : lines) text += (text.empty() ? "" : ",") + std::to_string(line);
    return text;
}

std::optional<std::vector<int>> lineListOf(const std::string& text)
{
    std::vector<int> lines;
    if (text.empty()) return lines;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (true) {
        int line = 0;
        const auto [next, error] = std::from_chars(at, end, line);
        if (error != std::errc() || line < 1 || line > DATA_LINE_COUNT) return std::nullopt;
        lines.push_back(line);
        if (next == end) return lines;
        if (*next != ',') return std::nullopt;
        at = next + 1;
    }
}

StoredRow openRow(const RecordStart& start)
{
    StoredRow row = {
        StoredValue::of(start.startedAtMs),
        StoredValue::text(start.program),
        StoredValue::text(start.programVersion),
        StoredValue::text(start.osUser),
        StoredValue::text(start.host),
        optionalNumber(start.portNumber),
        StoredValue::text(start.device),
        StoredValue::text(commandWord(start.command)),
        start.passwordKind ? StoredValue::text(passwordKindWord(*start.passwordKind)) : StoredValue::none(),
        optionalText(start.settingsPath),
        optionalText(start.settingsSha256),
        optionalText(start.clockSent),
    };
    appendBlock(row, start.blockSent);
    appendBlock(row, start.blockBefore);
    return row;
}

StoredRow closeRow(const RecordEnd& end)
{
    StoredRow row = {
        StoredValue::of(end.endedAtMs),
        StoredValue::text(endingWord(end.ending)),
        StoredValue::text(end.message),
        StoredValue::text(lineListText(end.linesWritten)),
        StoredValue::text(lineListText(end.linesUnconfirmed)),
        optionalNumber(end.exitCode),
    };
    appendBlock(row, end.blockRead);
    return row;
}

StoredRow changeRow(const LineChange& change)
{
    return {StoredValue::of(change.line), StoredValue::text(change.before), StoredValue::text(change.after),
            StoredValue::of(change.confirmed ? 1 : 0)};
}

std::optional<RecordStart> recordStartOf(const StoredRow& row)
{
    RowReader read(row);
    RecordStart start;
    start.startedAtMs = read.integer();
    start.program = read.text();
    start.programVersion = read.text();
    start.osUser = read.text();
    start.host = read.text();
    start.portNumber = read.optionalNumber();
    start.device = read.text();
    start.command = read.word(commandOfWord);
    start.passwordKind = read.optionalWord(passwordKindOfWord);
    start.settingsPath = read.optionalText();
    start.settingsSha256 = read.optionalText();
    start.clockSent = read.optionalText();
    start.blockSent = read.block();
    start.blockBefore = read.block();
    if (!read.good()) return std::nullopt;
    return start;
}

std::optional<RecordEnd> recordEndOf(const StoredRow& row)
{
    RowReader read(row);
    RecordEnd end;
    end.endedAtMs = read.integer();
    end.ending = read.word(endingOfWord);
    end.message = read.text();
    end.linesWritten = read.lineList();
    end.linesUnconfirmed = read.lineList();
    end.exitCode = read.optionalNumber();
    end.blockRead = read.block();
    if (!read.good()) return std::nullopt;
    return end;
}

std::optional<LineChange> lineChangeOf(const StoredRow& row)
{
    RowReader read(row);
    LineChange change;
    const std::int64_t line = read.integer();
    change.before = read.text();
    change.after = read.text();
    const std::int64_t confirmed = read.integer();
    if (!read.good() || line < 1 || line > DATA_LINE_COUNT || (confirmed != 0 && confirmed != 1)) return std::nullopt;
    change.line = static_cast<int>(line);
    change.confirmed = confirmed == 1;
    return change;
}

}  // namespace taxi::journal_detail
