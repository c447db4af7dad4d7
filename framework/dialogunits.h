// Dialog units: template coordinates measured in the dialog's font, a quarter of its average
// character width across and an eighth of its height down.
#pragma once

#include <QFont>
#include <QRect>

namespace fw {

struct DialogBaseUnits {
    int width = 0;   // average character width, in pixels
    int height = 0;  // character height, in pixels
};

// The template's font, or, where that family is not installed, the desktop's sans font at the
// template's size.
QFont dialogFont(const QString& family, int points);
DialogBaseUnits baseUnits(const QFont& font);

// x·w/4 and y·h/8, rounded to the nearest pixel.
int dialogXToPixels(int x, const DialogBaseUnits& units);
int dialogYToPixels(int y, const DialogBaseUnits& units);
QRect dialogRectToPixels(const QRect& rect, const DialogBaseUnits& units);

}  // namespace fw
