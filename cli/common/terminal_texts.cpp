/*
 * Lays text out by terminal cells instead of bytes, since a Cyrillic letter takes two bytes but
 * one cell. Both layouts count through displayWidth(): differencesText() to align the two names,
 * progressLine() to size the bar before firstCells() cuts the finished line. Nothing here writes
 * to a stream; callers get strings.
 */
#include "cli/common/terminal_texts.h"

#include <algorithm>
#include <cstdio>

namespace taxi::cli {

namespace {

constexpr int BAR_CELLS = 20;
constexpr int SHORTEST_BAR = 4;
constexpr std::size_t PERCENT_CELLS = 6;  // " 50%  "
constexpr std::size_t BRACKET_CELLS = 3;  // "[", "] "

bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::string padded(const std::string& label, std::size_t width)
{
    // width must be at least the label's own, or the unsigned subtraction wraps round; the extra
    // space parts the longest name from its text.
    return label + ":" + std::string(width - displayWidth(label) + 1, ' ');
}

// Two lines that print alike are told apart by their bytes.
std::string bytesNote(const std::string& hex) { return hex.empty() ? "" : "  (байты: " + hex + ")"; }

}  // namespace

std::size_t displayWidth(std::string_view utf8)
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), startsCharacter));
}

std::string firstCells(const std::string& utf8, std::size_t cells)
{
    std::size_t at = 0;
    // The cut falls on the byte that starts the character after the last one taken, so the taken
    // one keeps its continuation bytes.
    for (std::size_t taken = 0; at < utf8.size(); ++at)
        if (startsCharacter(utf8[at]) && taken++ == cells) break;
    return utf8.substr(0, at);
}

std::string differencesText(const std::vector<LineDifference>& differences, const std::string& firstName,
                            const std::string& secondName)
{
    const std::size_t width = std::max(displayWidth(firstName), displayWidth(secondName));
    std::string text;
    for (const LineDifference& d : differences) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", d.index + 1);
        text += "Строка " + std::string(number) + " различается:\n";
        text += "  " + padded(firstName, width) + d.first + bytesNote(d.firstBytes) + "\n";
        text += "  " + padded(secondName, width) + d.second + bytesNote(d.secondBytes) + "\n";
    }
    return text;
}

std::string progressLine(const std::string& caption, int position, int columns)
{
    const int at = std::clamp(position, 0, 100);
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%  ", at);
    // The last column is left free: a terminal that wraps there would scroll at every redraw.
    const auto room = columns > 0 ? static_cast<std::size_t>(columns - 1) : std::string::npos;
    const std::size_t captionCells = displayWidth(caption);
    int cells = BAR_CELLS;
    if (room != std::string::npos) {
        // With 40 columns room is 39 and spare 30: a 15-cell caption gets a 15-cell bar; a 28-cell
        // one leaves only 2, so the bar is held at 4 and firstCells() cuts 2 cells off the
        // caption.
        const std::size_t spare = room > PERCENT_CELLS + BRACKET_CELLS ? room - PERCENT_CELLS - BRACKET_CELLS : 0;
        cells = static_cast<int>(std::min<std::size_t>(BAR_CELLS, spare > captionCells ? spare - captionCells : 0));
        if (cells < SHORTEST_BAR) cells = spare >= SHORTEST_BAR + 1 ? SHORTEST_BAR : 0;
    }
    // Rounds down, so a 20-cell bar at 99 shows 19 filled cells and is full only at 100.
    const int filled = at * cells / 100;
    std::string line = cells == 0 ? ""
                                  : "[" + std::string(static_cast<std::size_t>(filled), '#') +
                                        std::string(static_cast<std::size_t>(cells - filled), '.') + "] ";
    line += percent + caption;
    return room == std::string::npos ? line : firstCells(line, room);
}

}  // namespace taxi::cli
