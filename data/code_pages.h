// Code pages 866 (the meter's and the files' header-line bytes) and 1251,
// to and from Unicode, all 256 bytes of each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace taxi {

char32_t cp866ToUnicode(std::uint8_t byte);
char32_t cp1251ToUnicode(std::uint8_t byte);  // 0x98, unassigned, maps to U+FFFD
std::optional<std::uint8_t> unicodeToCp866(char32_t c);
std::optional<std::uint8_t> unicodeToCp1251(char32_t c);

// The characters of a UTF-8 text; nothing when it is not UTF-8 throughout.
std::optional<std::u32string> utf8Characters(std::string_view utf8);

// The first character of a UTF-8 text that code page 866 cannot hold, as UTF-8; nothing when it
// holds them all (or the text is no UTF-8: then each bad byte is no character at all).
std::optional<std::string> firstCharacterNotInCp866(std::string_view utf8);

// Whether bytes that a settings file holds as code page 866 read, rather, as text written in
// UTF-8: every byte in UTF-8 sequences, and among them at least one of the characters a text
// editor writes in Russian or Western text (Cyrillic and Latin-1 letters, dashes, quotes, €, №).
// Code page 866 text is almost never that: its lowercase letters are UTF-8 continuation bytes,
// and its letters decode, when at all, to scripts no header line holds.
bool looksLikeUtf8(std::string_view bytes);

// Whole texts: bytes in the code page <-> UTF-8. A character the code page lacks becomes '?'.
std::string oemToUtf8(std::string_view oemBytes);
std::string utf8ToOem(std::string_view utf8);
std::string ansiToUtf8(std::string_view ansiBytes);
std::string utf8ToAnsi(std::string_view utf8);

}  // namespace taxi
