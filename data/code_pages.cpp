/*
 * Converts text between UTF-8 and the single-byte code pages 866 and 1251, with a Unicode
 * character as the middle step of every conversion. Bytes are looked up in a table of the page's
 * upper half and then encoded; in the other direction UTF-8 is decoded one character at a time and
 * searched for in the same table. The converters never fail: what they cannot read or write
 * becomes '?'. The strict reader instead rejects the whole text at the first malformed sequence,
 * and the guess whether bytes are UTF-8 is built on it. Nothing here keeps state between calls, so
 * the functions may be called in any order.
 */
#include "data/code_pages.h"

#include <algorithm>
#include <array>

namespace taxi {

namespace {

// Both code pages are ASCII below 0x80; these are their upper halves, byte 0x80 first.
constexpr std::array<char16_t, 128> CP866_UPPER = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0x80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0x88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0x90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0x98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xA0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xE0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xE8
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // 0xF8
};

// 0x98 is unassigned in 1251: it reads as U+FFFD and no character writes it.
constexpr std::array<char16_t, 128> CP1251_UPPER = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xF8
};

// Marks a byte with no character in a table. It is a real character, U+FFFD, so fromUnicode has to
// turn it away before searching.
constexpr char16_t UNASSIGNED = 0xFFFD;

// Bytes below 0x80 stand for themselves; the others index the table from 0x80. Byte 0xE0 is entry
// 96, which is U+0440 in the 866 table but U+0430 in the 1251 one.
char32_t toUnicode(const std::array<char16_t, 128>& upper, std::uint8_t byte)
{
    return byte < 0x80 ? char32_t{byte} : char32_t{upper[byte - 0x80]};
}

// The reverse of toUnicode, by a search through the 128 entries; the entry's position plus 0x80 is
// the byte. U+0440 gives 0xE0 with the 866 table and 0xF0 with the 1251 one. Nothing is returned
// for a character the page lacks.
std::optional<std::uint8_t> fromUnicode(const std::array<char16_t, 128>& upper, char32_t c)
{
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    // Without this line the search would find the marker in the 1251 table and write it as byte
    // 0x98.
    if (c == UNASSIGNED) return std::nullopt;
    for (std::size_t i = 0; i < upper.size(); ++i)
        if (upper[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The first byte carries the upper bits and the second the lower six: U+0410 splits into
        // 0x10 and 0x10 and is written D0 90.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Both tables stay inside the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        // The middle six bits, then the last six below: U+20AC is written E2 82 AC.
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes the UTF-8 character at text[pos] and advances pos. A malformed sequence
// yields nothing and moves on by one byte, so it becomes one '?'.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& pos)
{
    // Read as unsigned because char may be signed, and the range tests below would then fail for
    // bytes from 0x80 up. The caller has to keep pos inside the text.
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        // ASCII is complete in one byte and needs none of the checks below.
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        // Comes here for a continuation byte without a lead, for C0 and C1, which could begin only
        // overlong forms, and for F5 and above, which would lie beyond U+10FFFF.
        ++pos;
        return std::nullopt;
    }
    // A sequence cut off by the end of the text. The check also keeps the loop below from reading
    // past the end.
    if (text.size() - pos < length) {
        ++pos;
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + k]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is given up, because the byte that broke the sequence may begin a
            // character itself: D0 41 yields one failure and then the letter A.
            ++pos;
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not characters.
    static constexpr char32_t SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, under the 0x800 that three bytes must reach; ED A0 80 decodes to the
    // surrogate D800; F4 90 80 80 decodes to 0x110000. All of them pass the byte checks above and
    // are caught only here.
    if (c < SMALLEST[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++pos;
        return std::nullopt;
    }
    pos += length;
    return c;
}

std::string bytesToUtf8(const std::array<char16_t, 128>& upper, std::string_view bytes)
{
    std::string out;
    // Three bytes is the most that a table character takes in UTF-8, so the string does not have
    // to grow in the loop.
    out.reserve(bytes.size() * 3);
    for (char byte : bytes) appendUtf8(out, toUnicode(upper, static_cast<std::uint8_t>(byte)));
    return out;
}

// Writes one byte for each character. A valid character that the page lacks gives a single '?',
// however many bytes it had, while a malformed sequence can give several: E0 80 80 gives three,
// since each of its bytes fails in turn.
std::string utf8ToBytes(const std::array<char16_t, 128>& upper, std::string_view utf8)
{
    std::string out;
    // Each byte written uses up at least one byte of input, so this size is enough.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::optional<char32_t> c = nextUtf8(utf8, pos);
        const std::optional<std::uint8_t> byte = c ? fromUnicode(upper, *c) : std::nullopt;
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

// The ranges of characters that text written in UTF-8 for a receipt header would hold.
bool isTypicalOfUtf8Text(char32_t c)
{
    return (c >= 0xA0 && c <= 0xFF) || (c >= 0x400 && c <= 0x4FF) || (c >= 0x2010 && c <= 0x203A) || c == 0x20AC ||
           c == 0x2116;
}

}  // namespace

// All or nothing: one malformed sequence discards the characters already read. Empty input is
// valid and gives an empty string, which differs from no result.
std::optional<std::u32string> utf8Characters(std::string_view utf8)
{
    std::u32string characters;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::optional<char32_t> c = nextUtf8(utf8, pos);
        if (!c) return std::nullopt;
        characters += *c;
    }
    return characters;
}

// Goes through the text in order and returns the character itself, so that a message can quote it.
// Malformed sequences are passed over, so no result means only that every character that could be
// decoded exists in 866.
std::optional<std::string> firstCharacterNotInCp866(std::string_view utf8)
{
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::optional<char32_t> c = nextUtf8(utf8, pos);
        if (c && !unicodeToCp866(*c)) {
            std::string character;
            appendUtf8(character, *c);
            return character;
        }
    }
    return std::nullopt;
}

// Needs both valid UTF-8 and at least one character of the typical ranges. Plain ASCII, and empty
// input with it, is therefore answered with false, which does no harm to a conversion because
// ASCII reads the same in both code pages. The single 866 byte 0x80 is false too, as it cannot
// begin a UTF-8 character.
bool looksLikeUtf8(std::string_view bytes)
{
    const std::optional<std::u32string> characters = utf8Characters(bytes);
    return characters && std::any_of(characters->begin(), characters->end(), isTypicalOfUtf8Text);
}

char32_t cp866ToUnicode(std::uint8_t byte) { return toUnicode(CP866_UPPER, byte); }
char32_t cp1251ToUnicode(std::uint8_t byte) { return toUnicode(CP1251_UPPER, byte); }
std::optional<std::uint8_t> unicodeToCp866(char32_t c) { return fromUnicode(CP866_UPPER, c); }
std::optional<std::uint8_t> unicodeToCp1251(char32_t c) { return fromUnicode(CP1251_UPPER, c); }

// Here OEM means code page 866 and ANSI means 1251. Any 866 byte survives the trip to UTF-8 and
// back, since its table has no gap; in 1251 the byte 0x98 comes back as '?'.
std::string oemToUtf8(std::string_view oemBytes) { return bytesToUtf8(CP866_UPPER, oemBytes); }
std::string utf8ToOem(std::string_view utf8) { return utf8ToBytes(CP866_UPPER, utf8); }
std::string ansiToUtf8(std::string_view ansiBytes) { return bytesToUtf8(CP1251_UPPER, ansiBytes); }
std::string utf8ToAnsi(std::string_view utf8) { return utf8ToBytes(CP1251_UPPER, utf8); }

}  // namespace taxi
