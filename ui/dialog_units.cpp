/*
 * Measures a font once and converts dialog units to whole pixels with integer division, which
 * drops fractions.
 */
#include "ui/dialog_units.h"

#include <QFontMetrics>

namespace taxi {

namespace {

// The average width the way the dialog manager takes it: of the 52 Latin letters.
int averageWidthOf(const QFontMetrics& metrics)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Halves the width of a letter pair, rounding up: an advance of 338 gives 13 per pair, then 14
    // / 2 = 7.
    return (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
}

QFont fontWithFallback(const char* family, int points)
{
    QFont font(QString::fromLatin1(family), points);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    averageCharWidth_ = averageWidthOf(metrics);
    lineHeight_ = metrics.height();
}

// With an average width of 6, 151 units give 906 / 4 = 226 pixels.
int DialogUnits::x(int units) const { return units * averageCharWidth_ / 4; }
int DialogUnits::y(int units) const { return units * lineHeight_ / 8; }

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    // Width and height are converted on their own, not as differences of converted edges.
    return {x(left), y(top), x(width), y(height)};
}

QSize DialogUnits::size(int width, int height) const { return {x(width), y(height)}; }

QFont smallDialogFont() { return fontWithFallback("MS Sans Serif", 8); }
QFont mainWindowFont() { return fontWithFallback("System", 10); }

}  // namespace taxi
