// Texts laid out in a terminal's cells: the differing list lines one under the other, and
// the exchange window's bar and caption as one line that fits the terminal's width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/block_compare.h"

namespace taxi::cli {

// How many cells a UTF-8 text of these programs' letters takes: one a character.
std::size_t displayWidth(std::string_view utf8);

// The first cells of a UTF-8 text, never half a character.
std::string firstCells(const std::string& utf8, std::size_t cells);

// The line's number, then the line as each side shows it, the two names aligned, with its
// bytes when the two print alike.
std::string differencesText(const std::vector<LineDifference>& differences, const std::string& firstName,
                            const std::string& secondName);

// "[##########..........]  50%  Идет обмен... (10)" for position 50 (0..100). With columns
// (0: no limit) it takes at most columns - 1 cells, so that it never wraps and a carriage
// return redraws it in place: the bar gets shorter, then the caption is cut.
std::string progressLine(const std::string& caption, int position, int columns = 0);

}  // namespace taxi::cli
