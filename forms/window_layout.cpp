/*
 * Computes the placements from its arguments alone, stepping x along the bottom row.
 */
#include "forms/window_layout.h"

#include <algorithm>

namespace taxi {

MainWindowLayout mainWindowLayout(int clientWidth, int clientHeight, int rowHeight,
                                  const std::vector<int>& bottomRowWidths)
{
    MainWindowLayout layout;
    int x = 0;
    for (const int width : bottomRowWidths) {
        layout.bottomRow.push_back({x, clientHeight - rowHeight, width, rowHeight});
        x += width;
    }
    // With height 300 and rows of 30, the list spans 30 to 270, where the bottom row starts.
    layout.list = {0, rowHeight, clientWidth, std::max(0, clientHeight - 2 * rowHeight)};
    return layout;
}

}  // namespace taxi
