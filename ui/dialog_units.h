// Dialog units to pixels: x * average character width / 4, y * line height / 8,
// from the font the dialog is laid out in.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace taxi {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int x(int units) const;
    int y(int units) const;
    QRect rect(int x, int y, int width, int height) const;
    QSize size(int width, int height) const;

private:
    int averageCharWidth_;
    int lineHeight_;
};

// The fonts of the templates: "MS Sans Serif" 8 pt for the small dialogs, "System" 10 pt for the
// main window, each falling back to the platform's sans-serif font where it is missing.
QFont smallDialogFont();
QFont mainWindowFont();

}  // namespace taxi
