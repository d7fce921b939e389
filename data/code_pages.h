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

// Whole texts: bytes in the code page <-> UTF-8. A character the code page lacks becomes '?'.
std::string oemToUtf8(std::string_view oemBytes);
std::string utf8ToOem(std::string_view utf8);
std::string ansiToUtf8(std::string_view ansiBytes);
std::string utf8ToAnsi(std::string_view utf8);

}  // namespace taxi
