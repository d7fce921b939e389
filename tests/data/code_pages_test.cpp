/*
 * Checks the conversions between code pages 866 and 1251 and Unicode, first byte by byte over the
 * whole range, then on UTF-8 texts. The round trips show that the two directions agree with each
 * other, and the table of known characters ties them to the real code pages, which a round trip
 * alone cannot do. The last test covers input that has no place in a code page or is not valid
 * UTF-8.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/code_pages.h"

namespace taxi {
namespace {

TEST(CodePages, Cp866EveryByteRoundTripsAndNoTwoBytesShareACharacter)
{
    std::set<char32_t> seen;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const char32_t c = cp866ToUnicode(byte);
        EXPECT_NE(c, U'\uFFFD') << b;
        EXPECT_EQ(unicodeToCp866(c), byte) << b;
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 256u);
}

// 255 distinct characters are expected because 0x98 is skipped. It decodes to U+FFFD, but U+FFFD
// does not encode back to it.
TEST(CodePages, Cp1251EveryAssignedByteRoundTripsAnd0x98IsUnassigned)
{
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const char32_t c = cp1251ToUnicode(byte);
        if (b == 0x98) {
            EXPECT_EQ(c, U'\uFFFD');
            continue;
        }
        EXPECT_EQ(unicodeToCp1251(c), byte) << b;
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 255u);
    EXPECT_FALSE(unicodeToCp1251(U'\uFFFD').has_value());
}

TEST(CodePages, KnownCharactersSitWhereTheCodePagesPutThem)
{
    const struct {
        std::uint8_t byte;
        char32_t cp866, cp1251;
    } cases[] = {
        {0x41, U'A', U'A'}, {0x80, U'А', U'Ђ'}, {0x88, U'И', U'€'}, {0xA0, U'а', U'\u00A0'},
        {0xA8, U'и', U'Ё'}, {0xB0, U'░', U'°'}, {0xB8, U'╕', U'ё'}, {0xB9, U'╣', U'№'},
        {0xC0, U'└', U'А'}, {0xC9, U'╔', U'Й'}, {0xDF, U'▀', U'Я'}, {0xE0, U'р', U'а'},
        {0xF0, U'Ё', U'р'}, {0xF1, U'ё', U'с'}, {0xFC, U'№', U'ь'}, {0xFF, U'\u00A0', U'я'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp866ToUnicode(c.byte), c.cp866) << int(c.byte);
        EXPECT_EQ(cp1251ToUnicode(c.byte), c.cp1251) << int(c.byte);
    }
}

TEST(CodePages, TextsConvertToAndFromUtf8)
{
    EXPECT_EQ(oemToUtf8("\x92\xa0\xaa\xe1\xa8 1"), "Такси 1");
    // The length is given because a string built from the bare literal would end at the zero byte.
    EXPECT_EQ(oemToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
    // The literal is split after \xc9 because a hex escape takes in all hex digits that follow,
    // the 1 included.
    EXPECT_EQ(utf8ToOem("Такси ╔1"), "\x92\xa0\xaa\xe1\xa8 \xc9"
                                     "1");
    EXPECT_EQ(ansiToUtf8("\xd2\xe0\xea\xf1\xe8\x98"), "Такси\uFFFD");
    EXPECT_EQ(utf8ToAnsi("Такси €"), "\xd2\xe0\xea\xf1\xe8 \x88");
}

// A valid character gives one question mark however many bytes it has, while malformed input gives
// one for each bad byte. The z after the cut \xd0 is kept, so decoding resumes right after the bad
// byte.
TEST(CodePages, WhatACodePageLacksBecomesAQuestionMark)
{
    const struct {
        std::string utf8;
        std::string oem;
        std::string ansi;
    } cases[] = {
        {"€", "?", "\x88"},
        {"╔", "\xc9", "?"},
        {"é", "?", "?"},
        {"\U0001F695", "?", "?"},        // four-byte character
        {"\uFFFD", "?", "?"},            // never 0x98
        {"a\xd0z", "a?z", "a?z"},        // cut sequence
        {"\xc0\xaf", "??", "??"},        // overlong form
        {"\xed\xa0\x80", "???", "???"},  // surrogate
        {"\xff", "?", "?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToOem(c.utf8), c.oem) << c.utf8;
        EXPECT_EQ(utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
    }
}

}  // namespace
}  // namespace taxi
