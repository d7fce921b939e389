#include "journal/journal_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/block_compare.h"
#include "data/data_list.h"

namespace taxi {

namespace {

template <typename Value>
struct Word {
    Value value;
    const char* word;
    const char* text;
};

constexpr Word<RecordCommand> COMMAND_WORDS[] = {
    {RecordCommand::READ, "read", "чтение"},
    {RecordCommand::WRITE, "write", "запись"},
    {RecordCommand::VERIFY, "verify", "сверка"},
    {RecordCommand::CLOCK, "clock", "дата и время"},
    {RecordCommand::PASSWORD, "password", "пароль"},
    {RecordCommand::LINK_TEST, "test", "проверка связи"},
    {RecordCommand::RESTORE, "restore", "восстановление"},
};

constexpr Word<PasswordKind> PASSWORD_KIND_WORDS[] = {
    {PasswordKind::TAXIMETER, "taximeter", "пароль таксометра"},
    {PasswordKind::SHIFT, "shift", "пароль сменного отчета"},
    {PasswordKind::ADMIN, "admin", "пароль администратора"},
};

constexpr Word<RecordEnding> ENDING_WORDS[] = {
    {RecordEnding::DONE, "done", "выполнено"},
    {RecordEnding::PARTIAL, "partial", "выполнено частично"},
    {RecordEnding::DIFFERENT, "different", "найдены различия"},
    {RecordEnding::NO_ANSWER, "no-answer", "нет ответа"},
    {RecordEnding::PORT_REFUSED, "port-refused", "порт не открылся"},
    {RecordEnding::REFUSED, "refused", "отказ таксометра"},
    {RecordEnding::CANCELLED, "cancelled", "отменено"},
    {RecordEnding::FAILED, "failed", "ошибка"},
};

template <typename Value, std::size_t N>
const Word<Value>& wordOf(const Word<Value> (&words)[N], Value value)
{
    for (const Word<Value>& w : words)
        if (w.value == value) return w;
    return words[0];
}

template <typename Value, std::size_t N>
std::optional<Value> valueOf(const Word<Value> (&words)[N], std::string_view word)
{
    for (const Word<Value>& w : words)
        if (word == w.word) return w.value;
    return std::nullopt;
}

void appendNumber(std::string& bytes, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((bits >> shift) & 0xff);
}

std::int32_t numberAt(std::string_view bytes, std::size_t at)
{
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits = bits << 8 | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<std::int32_t>(bits);
}

bool holds(const std::vector<int>& lines, int line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Latin and Cyrillic capitals (UTF-8) as small letters; everything else as it is.
std::string foldedCase(std::string_view text)
{
    std::string folded(text);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        auto byte = static_cast<unsigned char>(folded[i]);
        if (byte >= 'A' && byte <= 'Z') {
            folded[i] = static_cast<char>(byte + ('a' - 'A'));
        } else if (byte == 0xD0 && i + 1 < folded.size()) {
            const auto next = static_cast<unsigned char>(folded[i + 1]);
            if (next >= 0x90 && next <= 0x9F) {  // А..П -> а..п
                folded[i + 1] = static_cast<char>(next + 0x20);
            } else if (next >= 0xA0 && next <= 0xAF) {  // Р..Я -> р..я
                folded[i] = static_cast<char>(0xD1);
                folded[i + 1] = static_cast<char>(next - 0x20);
            } else if (next == 0x81) {  // Ё -> ё
                folded[i] = static_cast<char>(0xD1);
                folded[i + 1] = static_cast<char>(0x91);
            }
            ++i;
        }
    }
    return folded;
}

}  // namespace

const char* commandWord(RecordCommand command) { return wordOf(COMMAND_WORDS, command).word; }
std::optional<RecordCommand> commandOfWord(std::string_view word) { return valueOf(COMMAND_WORDS, word); }
const char* passwordKindWord(PasswordKind kind) { return wordOf(PASSWORD_KIND_WORDS, kind).word; }
std::optional<PasswordKind> passwordKindOfWord(std::string_view word) { return valueOf(PASSWORD_KIND_WORDS, word); }
const char* endingWord(RecordEnding ending) { return wordOf(ENDING_WORDS, ending).word; }
std::optional<RecordEnding> endingOfWord(std::string_view word) { return valueOf(ENDING_WORDS, word); }
const char* commandText(RecordCommand command) { return wordOf(COMMAND_WORDS, command).text; }
const char* passwordKindText(PasswordKind kind) { return wordOf(PASSWORD_KIND_WORDS, kind).text; }
const char* endingText(RecordEnding ending) { return wordOf(ENDING_WORDS, ending).text; }

JournalBlock journalBlock(const DeviceData& block)
{
    JournalBlock kept;
    for (int i = 0; i < DATA_LINE_COUNT; ++i) kept.lines[static_cast<std::size_t>(i)] = dataListValueText(block, i);
    kept.bytes.assign(reinterpret_cast<const char*>(block.headerLines), sizeof block.headerLines);
    for (const TariffRecord& tariff : block.tariffs)
        for (const TariffAmount& amount : TARIFF_AMOUNTS) appendNumber(kept.bytes, tariff.*amount.field);
    for (const std::int32_t time : block.switchOnTimes) appendNumber(kept.bytes, time);
    appendNumber(kept.bytes, block.pulsesPerKm);
    return kept;
}

std::optional<DeviceData> deviceDataOf(const JournalBlock& kept)
{
    const std::string_view bytes = kept.bytes;
    if (bytes.size() != JOURNAL_BLOCK_BYTES) return std::nullopt;
    DeviceData block{};
    std::memcpy(block.headerLines, bytes.data(), sizeof block.headerLines);
    std::size_t at = sizeof block.headerLines;
    for (TariffRecord& tariff : block.tariffs)
        for (const TariffAmount& amount : TARIFF_AMOUNTS) {
            tariff.*amount.field = numberAt(bytes, at);
            at += 4;
        }
    for (std::int32_t& time : block.switchOnTimes) {
        time = numberAt(bytes, at);
        at += 4;
    }
    block.pulsesPerKm = numberAt(bytes, at);
    return block;
}

std::string joinedLines(const JournalBlock& block)
{
    std::string text;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += block.lines[i];
    }
    return text;
}

std::optional<std::array<std::string, DATA_LINE_COUNT>> splitLines(std::string_view text)
{
    std::array<std::string, DATA_LINE_COUNT> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t end = text.find('\n', start);
        const bool last = i + 1 == lines.size();
        if (last != (end == std::string_view::npos)) return std::nullopt;  // too few lines, or too many
        lines[i] = std::string(text.substr(start, last ? std::string_view::npos : end - start));
        start = end + 1;
    }
    return lines;
}

std::string clockSentText(const ClockSetting& clock)
{
    const int year = clock.wYear < 100 ? 2000 + clock.wYear : clock.wYear;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, clock.wMonth, clock.wDay, clock.wHour,
                  clock.wMinute, clock.wSecond);
    return text;
}

std::vector<LineChange> lineChanges(const RecordStart& start, const RecordEnd& end)
{
    if (!start.blockBefore) return {};
    const JournalBlock* after = end.blockRead ? &*end.blockRead : start.blockSent ? &*start.blockSent : nullptr;
    if (!after) return {};
    const std::optional<DeviceData> beforeBlock = deviceDataOf(*start.blockBefore);
    const std::optional<DeviceData> afterBlock = deviceDataOf(*after);
    if (!beforeBlock || !afterBlock) return {};
    std::vector<LineChange> changes;
    for (const LineDifference& difference : differingLines(*beforeBlock, *afterBlock)) {
        const int line = difference.index + 1;
        const bool acknowledged = holds(end.linesWritten, line);
        if (!end.blockRead && !acknowledged && !holds(end.linesUnconfirmed, line)) continue;
        const auto index = static_cast<std::size_t>(difference.index);
        changes.push_back({line, start.blockBefore->lines[index], after->lines[index], end.blockRead || acknowledged});
    }
    return changes;
}

std::string meterOfLines(std::string_view lines)
{
    const std::string_view first = lines.substr(0, lines.find('\n'));
    const std::size_t colon = first.find(':');
    return trimmed(colon == std::string_view::npos ? first : first.substr(colon + 1));
}

std::string meterOf(const JournalBlock& block) { return meterOfLines(block.lines[0]); }

std::string meterOf(const RecordStart& start, const std::optional<RecordEnd>& end)
{
    if (end && end->blockRead) return meterOf(*end->blockRead);
    if (start.blockBefore) return meterOf(*start.blockBefore);
    if (start.blockSent) return meterOf(*start.blockSent);
    return {};
}

bool meterHolds(std::string_view meter, std::string_view part)
{
    return foldedCase(meter).find(foldedCase(part)) != std::string::npos;
}

}  // namespace taxi
