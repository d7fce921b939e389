#include "cli/fleet/fleet_lines.h"

#include "cli/common/terminal_texts.h"

namespace taxi::cli {

namespace {

constexpr std::size_t GAP_CELLS = 2;  // between the label and the bar

std::string fitted(const std::string& line, int columns)
{
    // The last column is left free: a terminal that wraps there would break the block.
    return columns > 0 ? firstCells(line, static_cast<std::size_t>(columns - 1)) : line;
}

}  // namespace

std::string meterLine(const std::string& label, std::size_t labelCells, const MeterLineState& state, int columns)
{
    const std::size_t width = displayWidth(label);
    const std::string lead = label + std::string((labelCells > width ? labelCells - width : 0) + GAP_CELLS, ' ');
    if (state.ended) return fitted(lead + state.ending, columns);
    const std::size_t leadCells = displayWidth(lead);
    // The bar takes what the label leaves, as the single bar takes the terminal's width.
    const int room = columns > 0 ? columns - static_cast<int>(leadCells) : 0;
    if (columns > 0 && room < 2) return fitted(lead, columns);
    return fitted(lead + progressLine(state.caption, state.position, room), columns);
}

std::string eventLines(const std::string& label, const std::string& text)
{
    std::string lines;
    std::size_t at = 0;
    do {
        const std::size_t end = text.find('\n', at);
        lines += label + ": " + text.substr(at, end == std::string::npos ? end : end - at) + "\n";
        at = end == std::string::npos ? text.size() + 1 : end + 1;
    } while (at < text.size());  // a line end that closes the text opens no line of its own
    return lines;
}

std::string backOverBlock(std::size_t shownLines)
{
    if (shownLines == 0) return {};
    // Up to the block's first line, to its first column, and everything below cleared.
    return "\x1b[" + std::to_string(shownLines) + "A\r\x1b[J";
}

}  // namespace taxi::cli
