#include "data/window_layout.h"

#include <algorithm>

namespace taxi {

MainWindowLayout mainWindowLayout(int clientWidth, int clientHeight, int rowHeight,
                                  const std::array<int, 5>& bottomRowWidths)
{
    MainWindowLayout layout;
    int x = 0;
    for (std::size_t i = 0; i < bottomRowWidths.size(); ++i) {
        layout.bottomRow[i] = {x, clientHeight - rowHeight, bottomRowWidths[i], rowHeight};
        x += bottomRowWidths[i];
    }
    layout.list = {0, rowHeight, clientWidth, std::max(0, clientHeight - 2 * rowHeight)};
    return layout;
}

}  // namespace taxi
