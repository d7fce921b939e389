#include "cli/common/progress_bar.h"

#include <algorithm>

#include "cli/common/terminal_texts.h"

namespace taxi::cli {

ProgressBar::ProgressBar(Write write, Columns columns) : write_(std::move(write)), columns_(std::move(columns)) {}

void ProgressBar::setSpan(int from, int to)
{
    from_ = from;
    to_ = to;
}

void ProgressBar::show(const std::string& caption, int position)
{
    furthest_ = std::max(furthest_, from_ + std::clamp(position, 0, 100) * (to_ - from_) / 100);
    const std::string line = progressLine(caption, furthest_, columns_ ? columns_() : 0);
    const std::size_t width = displayWidth(line);
    // Spaces over whatever a longer line left behind.
    const std::string rest(shownWidth_ > width ? shownWidth_ - width : 0, ' ');
    write_("\r" + line + rest);
    shownWidth_ = width;
}

void ProgressBar::clear()
{
    if (shownWidth_ == 0) return;
    write_("\r" + std::string(shownWidth_, ' ') + "\r");
    shownWidth_ = 0;
}

}  // namespace taxi::cli
