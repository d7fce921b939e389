/*
 * Builds the bar as text and redraws it on standard error after a carriage return. Both show and
 * clear rely on shownWidth_, the width of the line now on screen, to overwrite it fully.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cstdio>

#include "cli/display_width.h"

namespace taxi::cli {

namespace {

constexpr int BAR_CELLS = 20;

}  // namespace

std::string progressLine(const std::string& caption, int position)
{
    const int at = std::clamp(position, 0, 100);
    // Rounded down: 50 fills 10 cells and 99 fills 19, so the last cell waits for 100.
    const int filled = at * BAR_CELLS / 100;
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", at);
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(BAR_CELLS - filled), '.') + "] " + percent + "  " + caption;
}

void ProgressDisplay::show(const std::string& caption, int position)
{
    const std::string line = progressLine(caption, position);
    const std::size_t width = displayWidth(line);
    // Spaces over whatever a longer line left behind.
    const std::string rest(shownWidth_ > width ? shownWidth_ - width : 0, ' ');
    std::fprintf(stderr, "\r%s%s", line.c_str(), rest.c_str());
    std::fflush(stderr);
    shownWidth_ = width;
}

void ProgressDisplay::clear()
{
    // With no line on screen nothing is written, so repeated calls are harmless.
    if (shownWidth_ == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(shownWidth_, ' ').c_str());
    std::fflush(stderr);
    shownWidth_ = 0;
}

}  // namespace taxi::cli
