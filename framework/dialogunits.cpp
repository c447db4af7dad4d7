/*
 * Turns template measurements into pixels: dialogFont picks the font, baseUnits measures it, and
 * the conversions scale by the result. The units must come from the font the controls are drawn
 * in, or texts and rectangles will not match.
 */
#include "framework/dialogunits.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace fw {
namespace {
// Rounds halves away from zero, for a positive `div`; the product is taken in 64 bits so it cannot
// overflow. 7 * 6 / 4: 42 + 2 = 44, giving 11; -7 gives -11.
int mulDiv(int value, int by, int div)
{
    const long long product = static_cast<long long>(value) * by;
    return static_cast<int>(product >= 0 ? (product + div / 2) / div
                                         : -((-product + div / 2) / div));
}
}  // namespace

QFont dialogFont(const QString& family, int points)
{
    QFont font;
    if (!family.isEmpty() && QFontDatabase::hasFamily(family))
        font = QFont(family);
    else
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (points > 0) font.setPointSize(points);
    return font;
}

DialogBaseUnits baseUnits(const QFont& font)
{
    // The average width over the 52 Latin letters, as dialog templates were laid out with.
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halving after adding 1 rounds the average: 338 pixels give 13 for each pair of letters, then
    // 14 / 2 = 7.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int dialogXToPixels(int x, const DialogBaseUnits& units) { return mulDiv(x, units.width, 4); }

int dialogYToPixels(int y, const DialogBaseUnits& units) { return mulDiv(y, units.height, 8); }

QRect dialogRectToPixels(const QRect& rect, const DialogBaseUnits& units)
{
    return QRect(dialogXToPixels(rect.x(), units), dialogYToPixels(rect.y(), units),
                 dialogXToPixels(rect.width(), units), dialogYToPixels(rect.height(), units));
}

}  // namespace fw
