// Text raised or lowered (\up, \dn), spaced (\expnd, \expndtw) and scaled across (\charscalex),
// as a character format keeps them: in Qt's own properties, so that the window and the paper
// show them with no more help, and read back from there, so that what is written is what shows.
#pragma once

#include <QFont>
#include <QTextCharFormat>

namespace rtf {

// What the words say, within bounds: \up and \dn move by half-points, 6 when they give none;
// \expnd counts quarter points, \expndtw twips; \charscalex without a number, or of none, is 100.
int readRaise(bool up, bool hasParam, int param);
int readSpacing(bool quarterPoints, int param);
int readScale(bool hasParam, int param);

// Raises the text of `f` by `halfPoints` (below 0: lowers it) at its own size. Qt moves text
// by a share of its font's height (ascent and descent), so the share is worked out from the
// font `f` resolves to over `base`; raiseHalfPoints gives the half-points back from the same.
void setRaise(QTextCharFormat& f, int halfPoints, const QFont& base);
int raiseHalfPoints(const QTextCharFormat& f, const QFont& base);

// Letter spacing in twips (below 0: condensed), kept as Qt's absolute spacing in layout pixels.
void setLetterSpacingTwips(QTextCharFormat& f, int twips);
int letterSpacingTwips(const QTextCharFormat& f);

// The width of the letters in percent of their own (Qt's font stretch); 100 when unstated.
int characterScale(const QTextCharFormat& f);

}  // namespace rtf
