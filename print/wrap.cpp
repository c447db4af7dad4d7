#include "print/wrap.h"

#include <functional>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QDebug>

namespace print {

namespace {

constexpr double kEdge = 0.5;  // layout pixels: what lies this close to an edge is on it

void mark(QTextDocument& doc, int position, WrapPiece piece,
          const std::function<void(QTextBlockFormat&)>& change = {})
{
    QTextCursor c(&doc);
    c.setPosition(position);
    QTextBlockFormat f = c.blockFormat();
    if (change) change(f);
    if (piece != WrapPiece::None) f.setProperty(WrapPieceProperty, int(piece));
    c.setBlockFormat(f);
}

// A paragraph split in two at `first` and `rest`: the rest goes on as the paragraph would, with
// no first-line indent and no space or break between.
void splitAt(QTextDocument& doc, int first, int rest)
{
    mark(doc, first, WrapPiece::None, [](QTextBlockFormat& f) {
        f.setBottomMargin(0);
        f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysAfter);
    });
    mark(doc, rest, WrapPiece::Rest, [](QTextBlockFormat& f) {
        f.setTextIndent(0);
        f.setTopMargin(0);
        f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
    });
}

// Takes the spaces before `position` out of its paragraph and gives where they started: a
// line's trailing spaces, which would count as text at the end of a part.
int withoutSpacesBefore(QTextDocument& doc, int position)
{
    const int start = doc.findBlock(position).position();
    int from = position;
    while (from > start && doc.characterAt(from - 1) == u' ') --from;
    QTextCursor spaces(&doc);
    spaces.setPosition(from);
    spaces.setPosition(position, QTextCursor::KeepAnchor);
    spaces.removeSelectedText();
    return from;
}

}  // namespace

int splitParagraph(QTextDocument& doc, int position)
{
    position = withoutSpacesBefore(doc, position);
    QTextCursor split(&doc);
    split.setPosition(position);
    split.insertBlock();
    splitAt(doc, position, position + 1);
    return position + 1;
}

void justifyParts(QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid() && b.next().isValid(); b = b.next())
        if (wrapPiece(b.next().blockFormat()) == WrapPiece::Rest &&
            (b.blockFormat().alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignJustify)
            b.layout()->setFlags(Qt::TextJustificationForced);
}

WrapPiece wrapPiece(const QTextFormat& format)
{
    return WrapPiece(format.intProperty(WrapPieceProperty));
}

void flattenBlock(QTextDocument& doc, int position)
{
    QTextCursor c(&doc);
    c.setPosition(position);
    c.movePosition(QTextCursor::StartOfBlock);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QTextBlockFormat f;
    f.setLineHeight(0, QTextBlockFormat::FixedHeight);
    c.setBlockFormat(f);
    QTextCharFormat tiny;
    tiny.setFontPointSize(1);
    c.setBlockCharFormat(tiny);
}

Added keepTextOut(QTextDocument& stretch, int page, QRectF part, Clear clear)
{
    const QSizeF pageSize = stretch.pageSize();
    const double pageTop = (page - 1) * pageSize.height(), pageBottom = page * pageSize.height();
    part = part.intersected(QRectF(0, pageTop, pageSize.width(), pageSize.height()));
    if (part.width() <= kEdge || part.height() <= kEdge) return {};
    const double width = clear == Clear::ToLeft    ? part.right()
                         : clear == Clear::ToRight ? pageSize.width() - part.left()
                                                   : pageSize.width();
    // The first line of the text that reaches down into the part and across what is to be
    // kept clear (a line beside a float of one already is not). Tables keep their width: the
    // text after one may go beside the part.
    QAbstractTextDocumentLayout* layout = stretch.documentLayout();
    int at = -1;
    double from = 0, firstLine = 0;
    for (auto it = stretch.rootFrame()->begin(); at < 0 && !it.atEnd(); ++it) {
        if (it.currentFrame()) continue;
        const QTextBlock block = it.currentBlock();
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        // An empty paragraph (a placed item's, a float's) has no text to keep out.
        if (block.length() <= 1 || box.bottom() <= part.top() + kEdge || !lines) continue;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const double top = box.top() + line.y();
            if (top + line.height() <= part.top() + kEdge) continue;
            if (top >= part.bottom() - kEdge) return {};  // none beside it
            const double left = box.left() + line.x(), right = left + line.width();
            if ((clear == Clear::ToLeft && left >= part.right() - kEdge) ||
                (clear == Clear::ToRight && right <= part.left() + kEdge))
                continue;
            // A list's paragraph is not split: its rest would be numbered again.
            if (i == 0 || block.textList()) {
                at = block.position();
                from = qMax(box.top(), pageTop);
                firstLine = box.top() + lines->lineAt(0).y();
            } else {
                at = block.position() + line.textStart();
                from = firstLine = top;
            }
            break;
        }
    }
    if (at < 0) return {};
    // The float ends on its page: one that reached past it would move to the next, and the
    // text after it with it.
    const double height = qMin(part.bottom(), pageBottom - 1) - from;
    if (height <= kEdge || width <= kEdge) return {};

    const int before = stretch.characterCount();
    const bool atStart = stretch.findBlock(at).position() == at;
    if (clear == Clear::Across) {
        // Nothing beside it: the text goes on below it, after an empty line as high as the
        // part. (A float as wide as the page would do, but Qt's layout lets a line that finds
        // no room beside a float run across it; and it leaves out the space before a paragraph
        // that follows a frame, as a text box's is.)
        const double down = qMin(part.bottom(), pageBottom - 1) - firstLine;
        if (down <= kEdge) return {};
        const int filler = atStart ? at : splitParagraph(stretch, at);
        QTextCursor(stretch.findBlock(filler)).insertBlock();
        // A break before the paragraph comes before the empty line.
        const auto breaks = stretch.findBlock(filler).blockFormat().pageBreakPolicy();
        mark(stretch, filler + 1, WrapPiece::None, [](QTextBlockFormat& f) {
            f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        });
        flattenBlock(stretch, filler);
        mark(stretch, filler, WrapPiece::Filler, [&](QTextBlockFormat& f) {
            f.setLineHeight(down, QTextBlockFormat::FixedHeight);
            f.setPageBreakPolicy(breaks & QTextFormat::PageBreak_AlwaysBefore);
        });
        return {at, stretch.characterCount() - before, true};
    }

    QTextFrameFormat format;
    format.setPosition(clear == Clear::ToRight ? QTextFrameFormat::FloatRight
                                               : QTextFrameFormat::FloatLeft);
    format.setWidth(QTextLength(QTextLength::FixedLength, qMin(width, pageSize.width())));
    format.setHeight(QTextLength(QTextLength::FixedLength, height));
    format.setBorder(0);
    format.setPadding(0);
    format.setMargin(0);
    format.setProperty(WrapPieceProperty, int(WrapPiece::Float));
    QTextCursor cursor(&stretch);
    cursor.setPosition(atStart ? at : withoutSpacesBefore(stretch, at));
    QTextFrame* frame = cursor.insertFrame(format);
    flattenBlock(stretch, frame->firstPosition());
    const int previous = frame->firstPosition() - 1, next = frame->lastPosition() + 1;
    if (atStart) {
        flattenBlock(stretch, previous);
        mark(stretch, previous, WrapPiece::Filler);
    } else {
        splitAt(stretch, previous, next);
    }
    // Qt lays the text after a float out as it places the float, and keeps only the first
    // paragraph after it clear of it: the rest is laid out again with the float in place.
    stretch.markContentsDirty(next, stretch.characterCount() - next);
    return {at, stretch.characterCount() - before, true};
}

}  // namespace print
