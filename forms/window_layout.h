// Where the main window's resizing puts its controls: the bottom row of buttons abuts from
// the left at the foot of the client area, the list fills what lies between the two rows.
// The top row and the hidden OK button never move.
#pragma once

#include <vector>

namespace taxi {

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct MainWindowLayout {
    std::vector<Placement> bottomRow;  // left to right, as the widths were given
    Placement list;
};

// clientWidth x clientHeight: the client area; rowHeight: the height of the read button;
// bottomRowWidths: each bottom button's current width, which it keeps. Every bottom button
// takes rowHeight. The list's height is never negative: a client area lower than two rows
// (a minimised window) gives it no height at all.
MainWindowLayout mainWindowLayout(int clientWidth, int clientHeight, int rowHeight,
                                  const std::vector<int>& bottomRowWidths);

}  // namespace taxi
