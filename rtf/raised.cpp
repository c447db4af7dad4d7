/*
 * Converts raise, letter spacing and width scale between RTF's integers and Qt's character format
 * properties. The read functions bound a control word's number, the setters store it, and the
 * getters work it back out. A raise comes back unchanged when raiseHalfPoints sees the same font
 * and base as setRaise did, since both measure with fontHeight.
 */
#include "rtf/raised.h"

#include <cmath>

#include <QFontMetricsF>

#include "rtf/lengths.h"
#include "rtf/limits.h"

namespace rtf {

namespace {

// Layout pixels of the font's height, which QTextLine moves a baseline offset by a share of.
double fontHeight(const QTextCharFormat& f, const QFont& base)
{
    const QFontMetricsF metrics(f.font().resolve(base));
    return metrics.ascent() + metrics.descent();
}

constexpr double kTwipsPerHalfPoint = 10;

}  // namespace

int readRaise(bool up, bool hasParam, int param)
{
    const int halfPoints =
        hasParam ? qBound(-limits::kMaxFontHalfPoints, param, limits::kMaxFontHalfPoints) : 6;
    return up ? halfPoints : -halfPoints;
}

int readSpacing(bool quarterPoints, int param)
{
    // A quarter point is 5 twips, so 4 become 20; the product is 64-bit so that a huge number
    // reaches the bound without overflowing.
    const qint64 twips = quarterPoints ? param * qint64(5) : param;
    return int(qBound(qint64(-limits::kMaxTwips), twips, qint64(limits::kMaxTwips)));
}

int readScale(bool hasParam, int param)
{
    // No width at all is no scale Word knows: the letters keep theirs.
    return hasParam && param > 0 ? qMin(param, limits::kMaxCharacterScale) : 100;
}

// Set the font of `f` first, as the share depends on its height. If 6 half-points (60 twips) make
// 4 pixels and the height is 20, the offset is 20 percent.
void setRaise(QTextCharFormat& f, int halfPoints, const QFont& base)
{
    const double height = fontHeight(f, base);
    if (halfPoints == 0 || height <= 0) {
        f.clearProperty(QTextFormat::TextBaselineOffset);
        return;
    }
    f.setBaselineOffset(pixelsFromTwips(halfPoints * kTwipsPerHalfPoint) * 100 / height);
}

int raiseHalfPoints(const QTextCharFormat& f, const QFont& base)
{
    if (!f.hasProperty(QTextFormat::TextBaselineOffset)) return 0;
    const double pixels = f.baselineOffset() / 100 * fontHeight(f, base);
    return int(std::lround(twipsFromPixels(pixels) / kTwipsPerHalfPoint));
}

void setLetterSpacingTwips(QTextCharFormat& f, int twips)
{
    if (twips == 0) {
        f.clearProperty(QTextFormat::FontLetterSpacing);
        f.clearProperty(QTextFormat::FontLetterSpacingType);
        return;
    }
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing(pixelsFromTwips(twips));
}

int letterSpacingTwips(const QTextCharFormat& f)
{
    // Spacing stored as a percentage has no fixed length in twips, so it reads as none.
    if (!f.hasProperty(QTextFormat::FontLetterSpacing) ||
        f.fontLetterSpacingType() != QFont::AbsoluteSpacing)
        return 0;
    return int(std::lround(twipsFromPixels(f.fontLetterSpacing())));
}

int characterScale(const QTextCharFormat& f)
{
    const int stretch = f.fontStretch();
    return stretch > 0 ? stretch : 100;
}

}  // namespace rtf
