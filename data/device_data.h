// The settings block of the meter, the document state behind the window title,
// and the text rules for receipt-header lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace taxi {

inline constexpr int HEADER_LINE_COUNT = 5;
inline constexpr int HEADER_LINE_LENGTH = 24;
inline constexpr int TARIFF_COUNT = 9;
inline constexpr int SWITCH_ON_TIME_COUNT = 2;
inline constexpr std::size_t FILE_NAME_CAPACITY = 499;  // characters, terminator not counted

// Four amounts in kopecks. The upper-case names are also the keys of the settings file.
struct TariffRecord {
    std::int32_t MOV;   // per km of movement
    std::int32_t STOP;  // per hour of standing
    std::int32_t SET;   // boarding
    std::int32_t ABON;  // order
};

// 276 bytes, 69 words, no gaps: the layout is fixed and checked below. How each field is shown,
// edited, kept in a file and carried is its row of BLOCK_FIELDS (data/block_fields.h).
struct DeviceData {
    std::uint8_t headerLines[HEADER_LINE_COUNT][HEADER_LINE_LENGTH];  // code page 866, no terminator
    TariffRecord tariffs[TARIFF_COUNT];
    std::int32_t switchOnTimes[SWITCH_ON_TIME_COUNT];  // hours * 100 + minutes
    std::int32_t pulsesPerKm;
};

// A tariff's four amounts, the one table that the settings file, the transfer layouts, the data
// list, taxiprog-cli's JSON and the tariff editor read: in this order the file writes them under
// their keys, the list shows them, the editor has a field for each, and a layout carries them.
struct TariffAmount {
    const char* key;                    // the file's key and the JSON member
    const char* caption;                // the tariff editor's label of its field
    std::size_t layoutOffset;           // bytes from the start of the tariff on the line, big-endian
    std::int32_t TariffRecord::*field;  // where the block holds it
};
inline constexpr std::array<TariffAmount, 4> TARIFF_AMOUNTS = {{
    {"MOV", "Движение (за 1 км)", 0, &TariffRecord::MOV},
    {"STOP", "Стоянка (за 1 час)", 4, &TariffRecord::STOP},
    {"SET", "Посадка", 8, &TariffRecord::SET},
    {"ABON", "Абонирование", 12, &TariffRecord::ABON},
}};

static_assert(sizeof(TariffRecord) == 16);
static_assert(offsetof(DeviceData, headerLines) == 0);
static_assert(offsetof(DeviceData, tariffs) == 120);
static_assert(offsetof(DeviceData, switchOnTimes) == 264);
static_assert(offsetof(DeviceData, pulsesPerKm) == 272);
static_assert(sizeof(DeviceData) == 276);

struct DocumentState {
    std::string fileName;  // UTF-8 path or the fixed text after a read; at most FILE_NAME_CAPACITY characters
    bool modified = false;
};

// Every byte of the block becomes 0 (header lines become zero bytes, not spaces).
void resetDeviceData(DeviceData& block);

// Bytes of header line i (0..4) up to, not including, the first zero byte; at most 24.
std::string headerLineText(const DeviceData& block, int i);

// Removes bytes 0x01..0x20 from the end; stops at the first byte above 0x20 (0x80..0xFF count as above).
// The text ends at its first zero byte, if it holds one, as a terminated text does.
std::string trimTrailingBlanks(std::string_view text);

// Header line i as a settings file keeps it: headerLineText, each line break (0x0A, 0x0D) as a
// space, so that one key stays one line and no text can add keys, then trimTrailingBlanks. Two
// blocks whose line i gives the same text hold the same line for the operator.
std::string storedHeaderLineText(const DeviceData& block, int i);

// Sets header line i to 24 spaces, then copies the first min(n, 24) bytes to its start.
void storeHeaderLine(DeviceData& block, int i, const char* bytes, std::size_t n);

}  // namespace taxi
