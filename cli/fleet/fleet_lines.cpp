// A fleet's lines on a terminal and on a pipe, each one line that fits and cannot move the cursor.
#include "cli/fleet/fleet_lines.h"

#include "cli/common/terminal_texts.h"
#include "trace/visible_text.h"

namespace taxi::cli {

namespace {

constexpr std::size_t GAP_CELLS = 2;  // between the label and the bar
// The room a caption is given, "Идет обмен... (10)", so that every meter's bar is as long.
constexpr std::size_t CAPTION_CELLS = 18;

// A text on one line that cannot move the cursor: a message of several lines has them one after
// another, and a device's name from the working file shows its control characters as escapes.
std::string oneVisibleLine(const std::string& text)
{
    std::string line;
    for (const char c : text) line += c == '\n' ? std::string(" / ") : std::string(1, c);
    return visibleText(line);
}

std::string fitted(const std::string& line, int columns)
{
    // The last column is left free: a terminal that wraps there would break the block.
    std::string shown = columns > 0 ? firstCells(line, static_cast<std::size_t>(columns - 1)) : line;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
}

}  // namespace

std::string meterLine(const std::string& label, std::size_t labelCells, const MeterLineState& state, int columns)
{
    const std::string shownLabel = oneVisibleLine(label);
    const std::size_t width = displayWidth(shownLabel);
    const std::string lead = shownLabel + std::string((labelCells > width ? labelCells - width : 0) + GAP_CELLS, ' ');
    if (state.ended) return fitted(lead + oneVisibleLine(state.ending), columns);
    const std::size_t leadCells = displayWidth(lead);
    // The bar takes what the label leaves, as the single bar takes the terminal's width.
    const int room = columns > 0 ? columns - static_cast<int>(leadCells) : 0;
    if (columns > 0 && room < 2) return fitted(lead, columns);
    std::string caption = oneVisibleLine(state.caption);
    caption += std::string(CAPTION_CELLS > displayWidth(caption) ? CAPTION_CELLS - displayWidth(caption) : 0, ' ');
    return fitted(lead + progressLine(caption, state.position, room), columns);
}

std::string eventLines(const std::string& label, const std::string& text)
{
    std::string lines;
    std::size_t at = 0;
    do {
        const std::size_t end = text.find('\n', at);
        lines += oneVisibleLine(label) + ": " +
                 oneVisibleLine(text.substr(at, end == std::string::npos ? end : end - at)) + "\n";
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
