// Text kept out of part of a laid-out page: what a frame or a text box covers. Qt's layout
// flows text only around floating frames, which stand at the left or the right of the page
// from where they are in the text on. So a part to keep clear becomes an empty float put in
// the text at the first line the part reaches, from that line down to the part's bottom and
// out to the page's side that is to stay clear; where no text is to be beside it, an empty
// line as high as the part.
//
// A float at a paragraph's start leaves an empty paragraph of no height before it; one within a
// paragraph splits it (as splitParagraph does), the rest going on without a first-line indent
// or space before. The float, the empty paragraphs and that rest are marked (WrapPieceProperty), so that what reads
// the paragraphs of a stretch one by one tells them from the document's own.
#pragma once

#include <QRectF>

#include "rtf/properties.h"

class QTextDocument;
class QTextFormat;

namespace print {

// int, a WrapPiece, on the formats of what keepTextOut adds to a stretch; printing's own.
constexpr int WrapPieceProperty = rtf::kFrameProperties.first + 9;
enum class WrapPiece { None, Float, Filler, Rest };
WrapPiece wrapPiece(const QTextFormat& format);

// What of the page's width is kept clear beside a part: from its left edge to the part's
// right (text stays right of it), from the part to the right edge, or all of it (text only
// above and below).
enum class Clear { ToLeft, ToRight, Across };

// Characters that keepTextOut added at `position` of the stretch, less the trailing spaces of
// a line it split a paragraph before.
struct Added {
    int position = 0;
    int length = 0;
    bool kept = false;  // it kept some text clear
};

// Keeps the text of page `page` (from 1) of the laid-out `stretch` out of `part` (layout
// pixels: x from the page's left edge, y from the stretch's top) and what `clear` says beside
// it, from the first line that reaches into it on. A part off the page is kept clear as far as
// it is on it.
Added keepTextOut(QTextDocument& stretch, int page, QRectF part, Clear clear);

// Splits the paragraph at `position` of `doc`, within its text and at the start of a line, in
// two, and gives where the rest starts: marked, it goes on as the paragraph would. The spaces
// that ended the line before go.
int splitParagraph(QTextDocument& doc, int position);

// Justifies the last line of each part of a justified paragraph that a rest follows, as the
// paragraph did; once the splits of `doc` are made, as another one takes it from its part.
void justifyParts(QTextDocument& doc);

// Leaves the paragraph at `position` of `doc` in the flow without text and without height.
void flattenBlock(QTextDocument& doc, int position);

}  // namespace print
