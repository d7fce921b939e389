// Where the main window's resizing puts its controls: the bottom row of buttons abuts from
// the left at the foot of the client area, the list fills what lies between the two rows.
// The top row and the hidden OK button never move.
#pragma once

#include <array>

#include "data/main_window_controls.h"

namespace taxi {

// The bottom row, left to right: "Дата и время", the three passwords, "ТЕСТ".
inline constexpr std::array<MainWindowControl, 5> BOTTOM_ROW = {
    MainWindowControl::DATE_TIME,      MainWindowControl::TAXIMETER_PASSWORD, MainWindowControl::SHIFT_PASSWORD,
    MainWindowControl::ADMIN_PASSWORD, MainWindowControl::LINK_TEST,
};

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct MainWindowLayout {
    std::array<Placement, 5> bottomRow;  // in BOTTOM_ROW order
    Placement list;
};

// clientWidth x clientHeight: the client area; rowHeight: the height of the read button;
// bottomRowWidths: each bottom button's current width, which it keeps. Every bottom button
// takes rowHeight. The list's height is never negative: a client area lower than two rows
// (a minimised window) gives it no height at all.
MainWindowLayout mainWindowLayout(int clientWidth, int clientHeight, int rowHeight,
                                  const std::array<int, 5>& bottomRowWidths);

}  // namespace taxi
