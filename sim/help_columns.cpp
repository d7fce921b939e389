/*
 * Lays out help text by counting characters rather than bytes, so that padding computed from the
 * name's width lines up for non-ASCII names.
 */
#include "sim/help_columns.h"

#include <algorithm>

namespace taxi::sim {

std::size_t displayWidth(std::string_view utf8)
{
    // Skips UTF-8 continuation bytes (10xxxxxx): D0 AF counts once, for D0.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string helpEntry(std::string_view name, std::string_view text, std::size_t column)
{
    const std::size_t width = displayWidth(name);
    std::string entry(name);
    entry.append(width < column ? column - width : 1, ' ');
    for (const char c : text) entry += c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, c);
    return entry + "\n";
}

}  // namespace taxi::sim
