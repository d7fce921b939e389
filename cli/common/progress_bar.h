// The one progress bar of a command on standard error, redrawn in place on one line. A
// command of two exchanges (a write and its read-back) gives each a span of the one bar,
// and the bar only moves forward: a retry, which moves the window's bar back, holds it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace taxi::cli {

class ProgressBar {
public:
    using Write = std::function<void(std::string_view text)>;
    using Columns = std::function<int()>;  // the terminal's width now; 0 when unknown

    ProgressBar(Write write, Columns columns);

    // Positions 0..100 of the next exchange fill from..to of the bar.
    void setSpan(int from, int to);
    void show(const std::string& caption, int position);
    void clear();  // the line is blanked, so a message starts at its beginning

private:
    Write write_;
    Columns columns_;
    int from_ = 0;
    int to_ = 100;
    int furthest_ = 0;
    std::size_t shownWidth_ = 0;
};

}  // namespace taxi::cli
