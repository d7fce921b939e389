// The texts of a fleet on a terminal: one line for each meter, its port and device, then its bar
// and caption while it runs or its ending once it is over, every line fitting the terminal's
// width; the block of those lines redrawn in place under the lines of events that scroll above
// it; and each event's line led by the port, as a pipe gets it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace taxi::cli {

// What one meter's line shows.
struct MeterLineState {
    std::string caption;  // the exchange's caption while it runs
    int position = 0;     // its bar, 0..100, only ever forward
    bool ended = false;
    std::string ending;  // once ended: its last message, as the single-meter command says it
};

// "COM1 (/dev/ttyUSB0)  [#####...]  25%  Идет обмен... (10)", the label padded to labelCells so
// that the bars stand one under the other; with columns (0: no limit) at most columns - 1 cells.
// Always one line: an ending of several lines has them one after another, " / " between, and a
// control character in a device's name shows as an escape (""), as in eventLines.
std::string meterLine(const std::string& label, std::size_t labelCells, const MeterLineState& state, int columns);

// Each line of text led by the label: "COM2 (/dev/ttyUSB1): Нет ответа от таксометра\n".
std::string eventLines(const std::string& label, const std::string& text);

// The terminal's text that takes the cursor from under a block of shownLines lines back to its
// first line and clears from there to the end of the screen; nothing when none is shown.
std::string backOverBlock(std::size_t shownLines);

}  // namespace taxi::cli
