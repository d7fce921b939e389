// The controls of the main window by their identifiers, and where its template puts them. Each
// identifier is also the control's object name, which is how the window is driven and looked at
// from outside. The buttons stand in two rows, each button after the gap before it, so a button
// is given its width and gap and its place follows; the build checks that the rows fit the window.
#pragma once

#include <cstddef>
#include <optional>

namespace taxi {

enum class MainWindowControl : int {
    OK = 1,  // never drawn: a click on it, or Enter on the list, is the OK command
    READ = 1002,
    WRITE = 1003,
    OPEN_FILE = 1004,
    SAVE_FILE = 1005,
    PORT = 1006,
    DATA_LIST = 1007,
    DATE_TIME = 1008,
    TAXIMETER_PASSWORD = 1009,
    SHIFT_PASSWORD = 1010,
    ADMIN_PASSWORD = 1011,
    LINK_TEST = 1012,
};

inline constexpr int controlId(MainWindowControl control) { return static_cast<int>(control); }

// A place in the template, in dialog units.
struct DialogPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Template 103: the window's size, and the controls that stand in no row.
inline constexpr int MAIN_WINDOW_WIDTH = 330;
inline constexpr int MAIN_WINDOW_HEIGHT = 189;
inline constexpr DialogPlace DATA_LIST_PLACE = {0, 21, 137, 121};
inline constexpr DialogPlace OK_BUTTON_PLACE = {246, 23, 9, 7};

// A button of a row: the room left before it and its width. Every button is as high as a row.
struct RowButton {
    MainWindowControl control;
    int gapBefore;
    int width;
};

inline constexpr int BUTTON_HEIGHT = 19;
// The bottom row stands this far above the window's foot.
inline constexpr int FOOT_MARGIN = 1;

// The rows from the left, in the order of the Tab key: the top row at the window's top, above
// the list; the bottom row at its foot, below the list, where the resizing keeps it.
inline constexpr RowButton TOP_ROW[] = {
    {MainWindowControl::READ, 0, 57},      {MainWindowControl::WRITE, 2, 53}, {MainWindowControl::OPEN_FILE, 2, 53},
    {MainWindowControl::SAVE_FILE, 1, 53}, {MainWindowControl::PORT, 11, 41},
};
inline constexpr RowButton BOTTOM_ROW[] = {
    {MainWindowControl::DATE_TIME, 0, 59},      {MainWindowControl::TAXIMETER_PASSWORD, 0, 57},
    {MainWindowControl::SHIFT_PASSWORD, 0, 56}, {MainWindowControl::ADMIN_PASSWORD, 0, 58},
    {MainWindowControl::LINK_TEST, 0, 46},
};

inline constexpr int TOP_ROW_Y = 0;
inline constexpr int BOTTOM_ROW_Y = MAIN_WINDOW_HEIGHT - FOOT_MARGIN - BUTTON_HEIGHT;

// The place of control in the row it stands in, at row's height y; nothing when it stands elsewhere.
template <std::size_t N>
constexpr std::optional<DialogPlace> placeInRow(const RowButton (&row)[N], int y, MainWindowControl control)
{
    int x = 0;
    for (const RowButton& button : row) {
        x += button.gapBefore;
        if (button.control == control) return DialogPlace{x, y, button.width, BUTTON_HEIGHT};
        x += button.width;
    }
    return std::nullopt;
}

// Where the template puts a button of either row; nothing for the list, button OK, or a control
// that no row holds.
constexpr std::optional<DialogPlace> buttonPlace(MainWindowControl control)
{
    if (const std::optional<DialogPlace> top = placeInRow(TOP_ROW, TOP_ROW_Y, control)) return top;
    return placeInRow(BOTTOM_ROW, BOTTOM_ROW_Y, control);
}

// Whether a row's buttons end within the window's width, each one of some width.
template <std::size_t N>
constexpr bool rowFitsTheWidth(const RowButton (&row)[N])
{
    int x = 0;
    for (const RowButton& button : row) {
        if (button.gapBefore < 0 || button.width <= 0) return false;
        x += button.gapBefore + button.width;
    }
    return x <= MAIN_WINDOW_WIDTH;
}

// The rows within the window and clear of the list between them.
static_assert(rowFitsTheWidth(TOP_ROW), "the top row of buttons is wider than the main window");
static_assert(rowFitsTheWidth(BOTTOM_ROW), "the bottom row of buttons is wider than the main window");
static_assert(TOP_ROW_Y + BUTTON_HEIGHT <= DATA_LIST_PLACE.y, "the top row meets the list");
static_assert(DATA_LIST_PLACE.y + DATA_LIST_PLACE.height <= BOTTOM_ROW_Y, "the bottom row meets the list");

}  // namespace taxi
