// How many cells of a terminal a UTF-8 text of these programs' letters takes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace taxi::cli {

// One cell a character: every byte but the continuation bytes 10xxxxxx starts one.
inline std::size_t displayWidth(std::string_view utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace taxi::cli
