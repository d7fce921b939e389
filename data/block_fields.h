// The fields of the settings block as the data list shows them, one row for each run of list
// lines, in list order: the table that the settings file, the data list, the editors' rules,
// the list's choice of editor, the write's limits and taxiprog-cli's JSON read. A row's entries
// are list lines one after another, so the line numbers follow from the rows: a new row moves
// the lines after it.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "data/device_data.h"

namespace taxi {

// How a value is shown, edited, kept in a file and carried, and so which editor opens for it.
// The header lines and the tariffs are kept in the block's headerLines and tariffs; a number's
// place in the block is its row's.
enum class FieldKind {
    HEADER_LINE,     // 24 bytes of text in code page 866
    TARIFF,          // the amounts of TARIFF_AMOUNTS, each entry a section of the file of its own
    SWITCH_ON_TIME,  // hours * 100 + minutes, edited as an hour and a minute, carried as a clock time
    WHOLE_NUMBER,    // a signed 32-bit number, stored by the editor only within its bounds
};

inline constexpr std::int32_t LEAST_NUMBER = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t MOST_NUMBER = std::numeric_limits<std::int32_t>::max();

// Where the block holds the entries of a number.
struct NumberPlace {
    std::int32_t (*read)(const DeviceData& block, int entry) = nullptr;
    void (*store)(DeviceData& block, int entry, std::int32_t value) = nullptr;
};

// Entry `entry` of a member of DeviceData that is an array of numbers, or the member itself
// when it is one number.
template <auto member, typename Block>
constexpr auto& numberIn(Block& block, [[maybe_unused]] int entry)
{
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(block.*member)>>)
        return (block.*member)[entry];
    else
        return block.*member;
}

template <auto member>
constexpr NumberPlace numbersIn()
{
    return {[](const DeviceData& block, int entry) -> std::int32_t { return numberIn<member>(block, entry); },
            [](DeviceData& block, int entry, std::int32_t value) { numberIn<member>(block, entry) = value; }};
}

// How the settings file keeps a row: in [section] under key. With more than one entry, the
// entry's number (from 1) follows the key, or for a tariff the section, since a tariff's keys
// are its amounts'. A number whose key is missing loads as `missing`, one below `floor` as `floor`.
struct FileForm {
    const char* section;
    const char* key = nullptr;
    std::int32_t missing = 0;
    std::int32_t floor = LEAST_NUMBER;
};

// How the list shows a row: its name, with more than one entry a space and the entry's number,
// then a colon and the value; the text starts at column, so the lines of one row align.
struct ListForm {
    const char* name;
    int column;
};

// What the row's editor shows and checks: its caption (numbered as the list's name is), how many
// characters a field takes and how many character cells wide it shows (0: the template's width);
// for a whole number, the bounds it stores within and the messages that refuse a value below or
// above them.
struct EditorForm {
    const char* caption;
    int fieldLimit;
    int fieldCells = 0;
    std::int32_t least = LEAST_NUMBER;
    std::int32_t most = MOST_NUMBER;
    const char* tooLow = nullptr;
    const char* tooHigh = nullptr;
};

// What a write to the meter can carry of a number, and the text that says so when a block holds
// what it cannot: a whole number within least..most, a switch-on time only as a clock time. No
// text: every value travels as it is.
struct WriteLimit {
    std::int32_t least = LEAST_NUMBER;
    std::int32_t most = MOST_NUMBER;
    const char* text = nullptr;
};

struct BlockField {
    FieldKind kind;
    int count;  // entries, one list line each
    FileForm file;
    const char* jsonMember;  // taxiprog-cli's JSON: an array of the entries when there is more than one
    ListForm list;
    EditorForm editor;
    WriteLimit write = {};
    NumberPlace numbers = {};  // for a switch-on time or a whole number
};

inline constexpr const char* PULSES_TOO_LOW_TEXT = "Неверное значение\nдолжно быть больше 200";
// The meter holds the pulse count in 16 bits; a larger count is refused rather than cut.
inline constexpr const char* PULSES_TOO_HIGH_TEXT = "Неверное значение\nдолжно быть не больше 65535";

inline constexpr BlockField HEADER_LINE_FIELDS = {
    .kind = FieldKind::HEADER_LINE,
    .count = HEADER_LINE_COUNT,
    .file = {.section = "COMMON", .key = "mask"},
    .jsonMember = "headerLines",
    .list = {.name = "Клише", .column = 8},
    .editor = {.caption = "Клише: строка", .fieldLimit = HEADER_LINE_LENGTH, .fieldCells = 25},
};

inline constexpr BlockField TARIFF_FIELDS = {
    .kind = FieldKind::TARIFF,
    .count = TARIFF_COUNT,
    .file = {.section = "RATES"},
    .jsonMember = "tariffs",
    .list = {.name = "Тариф", .column = 4},
    .editor = {.caption = "Тариф", .fieldLimit = 7},
};

inline constexpr BlockField SWITCH_ON_TIME_FIELDS = {
    .kind = FieldKind::SWITCH_ON_TIME,
    .count = SWITCH_ON_TIME_COUNT,
    .file = {.section = "COMMON", .key = "TIMERATE"},
    .jsonMember = "switchOnTimes",
    .list = {.name = "Время тарифа", .column = 8},
    .editor = {.caption = "Время включения тарифа", .fieldLimit = 2},
    .write = {.text = "часы — от 0 до 23, минуты — от 0 до 59"},
    .numbers = numbersIn<&DeviceData::switchOnTimes>(),
};

// The pulse count per km: a file's lower count is raised to 200, and the editor refuses what
// lies outside 200..65535; the line carries it in 16 bits.
inline constexpr BlockField PULSES_FIELD = {
    .kind = FieldKind::WHOLE_NUMBER,
    .count = 1,
    .file = {.section = "COMMON", .key = "PULS", .missing = 200, .floor = 200},
    .jsonMember = "pulsesPerKm",
    .list = {.name = "Импульсов на км", .column = 7},
    .editor = {.caption = "Количество импульсов на 1 км",
               .fieldLimit = 7,
               .fieldCells = 10,
               .least = 200,
               .most = 65535,
               .tooLow = PULSES_TOO_LOW_TEXT,
               .tooHigh = PULSES_TOO_HIGH_TEXT},
    .write = {.least = 0, .most = 65535, .text = "число импульсов — от 0 до 65535"},
    .numbers = numbersIn<&DeviceData::pulsesPerKm>(),
};

// In list order; the settings file writes its keys in this order too.
inline constexpr std::array BLOCK_FIELDS = {
    &HEADER_LINE_FIELDS,
    &TARIFF_FIELDS,
    &SWITCH_ON_TIME_FIELDS,
    &PULSES_FIELD,
};

// The list line of a row's first entry: the entries of the rows before it come first. A row is
// told by its JSON member, which no other row shares (the addresses of two rows are not compared
// in a constant expression by every compiler).
constexpr int firstLineOf(const BlockField& field)
{
    int line = 0;
    for (const BlockField* row : BLOCK_FIELDS) {
        if (std::string_view(row->jsonMember) == field.jsonMember) return line;
        line += row->count;
    }
    return -1;  // not in the table
}

inline constexpr int DATA_LINE_COUNT = firstLineOf(*BLOCK_FIELDS.back()) + BLOCK_FIELDS.back()->count;
inline constexpr int FIRST_TARIFF_LINE = firstLineOf(TARIFF_FIELDS);
inline constexpr int FIRST_TIME_LINE = firstLineOf(SWITCH_ON_TIME_FIELDS);
inline constexpr int PULSES_LINE = firstLineOf(PULSES_FIELD);

// The row and entry that list line index shows; nothing outside 0..DATA_LINE_COUNT - 1.
struct FieldLine {
    const BlockField* field;
    int entry;
};

constexpr std::optional<FieldLine> fieldOfLine(int index)
{
    if (index < 0) return std::nullopt;
    for (const BlockField* row : BLOCK_FIELDS) {
        if (index < row->count) return FieldLine{row, index};
        index -= row->count;
    }
    return std::nullopt;
}

// name alone for a row of one entry; otherwise name, separator and the entry's number from 1.
inline std::string entryName(std::string_view name, const BlockField& field, int entry,
                             std::string_view separator = " ")
{
    std::string text(name);
    if (field.count > 1) text.append(separator).append(std::to_string(entry + 1));
    return text;
}

}  // namespace taxi
