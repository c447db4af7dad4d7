// Tab leaders: the dots, hyphens, lines or equal signs that fill the gap a tab leaves before
// its stop (rtf::TabLeadersProperty), which Qt's layout does not draw. The edit draws them over
// its view and printing over each page, both from the laid-out document and with this one
// routine, so that they look the same on screen and on paper.
#pragma once

#include <QAbstractTextDocumentLayout>

class QPainter;
class QTextDocument;

namespace print {

// Draws the leaders of the tabs of `doc` on the lines that meet `context.clip` (all lines when
// it is null), the painter in document coordinates as for QAbstractTextDocumentLayout::draw.
// A leader takes its tab's font and colour: the tab's own, else the palette's text colour, or
// the foreground of a selection in `context` that holds the tab. Dots, hyphens and equal
// signs sit on a grid of their width from the left edge of the paragraph's frame or cell, so
// that they line up from line to line. Paragraphs laid out right to left get none.
void drawTabLeaders(QPainter& painter, const QTextDocument& doc,
                    const QAbstractTextDocumentLayout::PaintContext& context);

// Draws the whole of `doc` as QTextDocument::drawContents does, its tab leaders with it: for
// the documents drawn beside the body (headers, footers, notes, text boxes).
void drawContentsWithLeaders(QPainter& painter, QTextDocument& doc);

}  // namespace print
