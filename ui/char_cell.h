// The size of the letter "A" in the system font, measured once at start-up by the main window;
// the one-field template sizes its one-line fields by it. The record lives here, with the rule
// that reads it.
#pragma once

namespace taxi {

struct CharCell {
    int width = 1;
    int height = 1;
};

inline CharCell charCell;

// A field sized from charCell for the editor's k: k * width by (3 * height) / 2 pixels.
struct FieldSize {
    int width;
    int height;
};
inline FieldSize fieldSizeFromCharCell(int k) { return {k * charCell.width, (3 * charCell.height) / 2}; }

}  // namespace taxi
