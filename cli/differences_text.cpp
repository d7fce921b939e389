/*
 * Lays out differing lines in pairs, with both side names padded to one width so that the values
 * start in the same column.
 */
#include "cli/differences_text.h"

#include <algorithm>
#include <cstdio>

#include "cli/display_width.h"

namespace taxi::cli {

namespace {

// width must be at least the label's own width, as the subtraction is unsigned. With width 7, a
// 4-cell label gets 7 - 4 + 1 = 4 blanks after its colon.
std::string padded(const std::string& label, std::size_t width)
{
    return label + ":" + std::string(width - displayWidth(label) + 1, ' ');
}

}  // namespace

std::string differencesText(const std::vector<LineDifference>& differences, const std::string& firstName,
                            const std::string& secondName)
{
    const std::size_t width = std::max(displayWidth(firstName), displayWidth(secondName));
    std::string text;
    for (const LineDifference& d : differences) {
        char number[16];
        // index counts from 0: index 4 prints as 05.
        std::snprintf(number, sizeof number, "%02d", d.index + 1);
        text += "Строка " + std::string(number) + " различается:\n";
        text += "  " + padded(firstName, width) + d.first + "\n";
        text += "  " + padded(secondName, width) + d.second + "\n";
    }
    return text;
}

}  // namespace taxi::cli
