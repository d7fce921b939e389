// Where the main window's resizing puts its controls: the bottom row of buttons abuts from
// the left at the foot of the client area, the list fills what lies between the two rows.
// The top row and the hidden OK button never move.
#pragma once

#include <array>

namespace taxi {

// The bottom row, left to right: "Дата и время", the three passwords, "ТЕСТ".
inline constexpr std::array<int, 5> BOTTOM_ROW_IDS = {1008, 1009, 1010, 1011, 1012};

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct MainWindowLayout {
    std::array<Placement, 5> bottomRow;  // in BOTTOM_ROW_IDS order
    Placement list;
};

// clientWidth x clientHeight: the client area; rowHeight: the height of button 1002;
// bottomRowWidths: each bottom button's current width, which it keeps. Every bottom button
// takes rowHeight. The list's height is never negative: a client area lower than two rows
// (a minimised window) gives it no height at all.
MainWindowLayout mainWindowLayout(int clientWidth, int clientHeight, int rowHeight,
                                  const std::array<int, 5>& bottomRowWidths);

}  // namespace taxi
