#include "richedit/longlineview.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "richedit/longlinewrap.h"

namespace richedit {

namespace {

// How far around a position the text is read to find the graphemes there; a longer run of
// combining marks is cut into graphemes of this length.
constexpr int kClusterReach = 128;

// Characters `from` to `to` of a paragraph (offsets in it), widened not to split a surrogate
// pair, and where they start.
struct Window {
    int start;
    QString text;
};

Window window(const QTextDocument& doc, int paragraph, int length, int from, int to)
{
    from = std::max(0, from);
    to = std::min(length, to);
    if (from > 0 && QChar(doc.characterAt(paragraph + from)).isLowSurrogate()) --from;
    if (to < length && to > from && QChar(doc.characterAt(paragraph + to - 1)).isHighSurrogate())
        ++to;
    return {from, LongLineWrap::textAt(doc, paragraph + from, std::max(0, to - from))};
}

// The first grapheme boundary at or after `offset`, and the one before or after it.
enum class Toward { AtOrAfter, Before, After };

int boundary(const QTextDocument& doc, int paragraph, int length, int offset, Toward toward)
{
    if (offset <= 0 && toward != Toward::After) return 0;
    if (offset >= length && toward != Toward::Before) return length;
    const Window w = window(doc, paragraph, length, offset - kClusterReach, offset + kClusterReach);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, w.text);
    finder.setPosition(offset - w.start);
    if (toward == Toward::AtOrAfter && finder.isAtBoundary()) return offset;
    const qsizetype found =
        toward == Toward::Before ? finder.toPreviousBoundary() : finder.toNextBoundary();
    if (found < 0) return toward == Toward::Before ? 0 : length;
    return w.start + int(found);
}

// How far a move by words goes at most, in a run of characters with no word boundary (the
// digits of a compressed text are one word).
constexpr int kWordReach = 4096;

// The start of the next word after `offset`, or of the word before it, as Qt's moves by words
// go (a run of punctuation is a word too); at the paragraph's end or start when there is none,
// or kWordReach characters away.
int wordStart(const QTextDocument& doc, int paragraph, int length, int offset, bool forward)
{
    const Window w = forward ? window(doc, paragraph, length, offset, offset + kWordReach)
                             : window(doc, paragraph, length, offset - kWordReach, offset);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, w.text);
    finder.setPosition(offset - w.start);
    for (qsizetype at = forward ? finder.toNextBoundary() : finder.toPreviousBoundary(); at >= 0;
         at = forward ? finder.toNextBoundary() : finder.toPreviousBoundary())
        if (at < w.text.size() && !w.text[at].isSpace()) return w.start + int(at);
    const int edge = forward ? w.start + int(w.text.size()) : w.start;
    return boundary(doc, paragraph, length, edge, Toward::AtOrAfter);
}

// Where the graphemes of `text` start, `text` itself starting at one.
std::vector<int> graphemeStarts(const QString& text)
{
    std::vector<int> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at < text.size(); at = finder.toNextBoundary())
        starts.push_back(int(at));
    return starts;
}

}  // namespace

LongLineView::Geometry LongLineView::geometry() const
{
    const QTextDocument& doc = *m_edit->document();
    Geometry g;
    // From the fragment: a cursor would have Qt analyse the whole paragraph.
    const QTextBlock::iterator fragment = doc.begin().begin();
    const QTextCharFormat format =
        fragment.atEnd() ? doc.begin().charFormat() : fragment.fragment().charFormat();
    g.font = format.font().resolve(doc.defaultFont());
    const QFontMetricsF metrics(g.font);
    // Hexadecimal digits, the text this is for, and a wide letter decide the cell's width.
    for (const QChar c : QStringLiteral("0123456789ABCDEFMW"))
        g.cell = std::max(g.cell, metrics.horizontalAdvance(c));
    g.rowHeight = std::max<qreal>(1, metrics.lineSpacing());
    g.ascent = metrics.ascent();
    g.margin = doc.documentMargin();
    const qreal width = m_edit->viewport()->width() - 2 * g.margin;
    g.perRow = std::max(1, int(width / g.cell));
    g.blocks.reserve(size_t(doc.blockCount()));
    // Positions added up: asking each block for its own searches the document's block tree.
    int position = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int length = block.length() - 1;
        const int rows = std::max(1, (length + g.perRow - 1) / g.perRow);
        g.blocks.push_back(Block{position, length, g.rows, rows});
        g.rows += rows;
        position += length + 1;
    }
    return g;
}

// Finds the first block that starts after the position and steps back one. With blocks at 0 and
// 11, position 10 belongs to the first and 11 to the second. There must be at least one block, and
// the reference is valid only as long as `g`.
const LongLineView::Block& LongLineView::blockAt(const Geometry& g, int position)
{
    auto it = std::upper_bound(g.blocks.begin(), g.blocks.end(), position,
                               [](int p, const Block& b) { return p < b.position; });
    return it == g.blocks.begin() ? g.blocks.front() : *(it - 1);
}

// The same search by row. Since no paragraph has fewer than one row, first rows strictly increase
// and the answer is unique.
const LongLineView::Block& LongLineView::blockOfRow(const Geometry& g, int row)
{
    auto it = std::upper_bound(g.blocks.begin(), g.blocks.end(), row,
                               [](int r, const Block& b) { return r < b.firstRow; });
    return it == g.blocks.begin() ? g.blocks.front() : *(it - 1);
}

int LongLineView::rowFirst(const Geometry& g, const Block& b, int row) const
{
    return boundary(*m_edit->document(), b.position, b.length, row * g.perRow, Toward::AtOrAfter);
}

int LongLineView::rowEnd(const Geometry& g, const Block& b, int row) const
{
    return row + 1 < b.rows ? rowFirst(g, b, row + 1) : b.length;
}

QPoint LongLineView::cellOf(const Geometry& g, int position) const
{
    const Block& b = blockAt(g, position);
    const int offset = std::clamp(position - b.position, 0, b.length);
    int row = std::min(offset / g.perRow, b.rows - 1);  // the end of a full last row stays
    int first = rowFirst(g, b, row);
    if (offset < first && row > 0) first = rowFirst(g, b, --row);  // inside a grapheme
    const int column =
        int(graphemeStarts(LongLineWrap::textAt(*m_edit->document(), b.position + first,
                                                std::max(0, offset - first)))
                .size());
    return QPoint(column, b.firstRow + row);
}

int LongLineView::positionIn(const Geometry& g, int row, int column) const
{
    const Block& b = blockOfRow(g, row);
    const int first = rowFirst(g, b, row - b.firstRow), end = rowEnd(g, b, row - b.firstRow);
    const std::vector<int> starts =
        graphemeStarts(LongLineWrap::textAt(*m_edit->document(), b.position + first, end - first));
    return b.position + (column < int(starts.size()) ? first + starts[std::max(0, column)] : end);
}

void LongLineView::paint(QPainter& painter, const QRect& exposed, const QTextCursor& cursor,
                         bool showCaret) const
{
    const Geometry g = geometry();
    const QPalette& palette = m_edit->palette();
    painter.fillRect(exposed, palette.base());
    if (g.blocks.empty()) return;
    painter.setFont(g.font);
    const int top = m_edit->verticalScrollBar()->value();
    const int firstRow = std::max(0, int((exposed.top() + top - g.margin) / g.rowHeight));
    const int lastRow =
        std::min(g.rows - 1, int((exposed.bottom() + top - g.margin) / g.rowHeight));
    const int selStart = cursor.selectionStart(), selEnd = cursor.selectionEnd();
    const QFontMetricsF metrics(g.font);
    for (int row = firstRow; row <= lastRow; ++row) {
        const Block& b = blockOfRow(g, row);
        const int first = rowFirst(g, b, row - b.firstRow), end = rowEnd(g, b, row - b.firstRow);
        if (end <= first) continue;
        const int from = b.position + first;
        const QString text = LongLineWrap::textAt(*m_edit->document(), from, end - first);
        const std::vector<int> starts = graphemeStarts(text);
        const qreal y = g.margin + row * g.rowHeight - top;
        for (int i = 0; i < int(starts.size()); ++i) {
            const int at = starts[i];
            const QString grapheme =
                text.mid(at, (i + 1 < int(starts.size()) ? starts[i + 1] : text.size()) - at);
            const QRectF cell(g.margin + i * g.cell, y, g.cell, g.rowHeight);
            const bool selected = from + at >= selStart && from + at < selEnd;
            if (selected) painter.fillRect(cell, palette.highlight());
            painter.setPen(selected ? palette.highlightedText().color() : palette.text().color());
            // A glyph wider than the cell (an emoji, a wide letter) is drawn smaller to fit it.
            // (One character is measured from the glyph cache; more are shaped.)
            const qreal advance = grapheme.size() == 1 ? metrics.horizontalAdvance(grapheme[0])
                                                       : metrics.horizontalAdvance(grapheme);
            if (advance <= g.cell) {
                painter.drawText(QPointF(cell.left(), y + g.ascent), grapheme);
                continue;
            }
            painter.save();
            const qreal scale = g.cell / advance;
            painter.translate(cell.left(), y + g.ascent);
            painter.scale(scale, scale);
            painter.drawText(QPointF(0, 0), grapheme);
            painter.restore();
        }
    }
    if (showCaret && !cursor.hasSelection())
        painter.fillRect(caretRect(g, cursor.position()), palette.text());
}

QRectF LongLineView::caretRect(const Geometry& g, int position) const
{
    const QPoint at = cellOf(g, position);
    const int top = m_edit->verticalScrollBar()->value();
    return QRectF(g.margin + at.x() * g.cell, g.margin + at.y() * g.rowHeight - top, 1,
                  g.rowHeight);
}

QRect LongLineView::caretRect(int position) const
{
    return caretRect(geometry(), position).toAlignedRect();
}

void LongLineView::updateScrollBars() const
{
    const Geometry g = geometry();
    // Rounded up, so that a fraction of a pixel at the end can still be scrolled to.
    const int height = int(std::ceil(g.rows * g.rowHeight + 2 * g.margin));
    const int view = m_edit->viewport()->height();
    QScrollBar* bar = m_edit->verticalScrollBar();
    bar->setRange(0, std::max(0, height - view));
    bar->setPageStep(view);
    bar->setSingleStep(std::max(1, int(g.rowHeight)));
    m_edit->horizontalScrollBar()->setRange(0, 0);
}

// Scrolls no further than needed and leaves the bar alone when the row is already in view. With
// rows of 20, a margin of 4, a view of 100 and the bar at 0, row 5 has its bottom at 6 * 20 + 8 =
// 128, so the bar goes to 28.
void LongLineView::reveal(int position) const
{
    const Geometry g = geometry();
    const QPoint at = cellOf(g, position);
    const int top = int(g.margin + at.y() * g.rowHeight);
    // As the range is reckoned: the last row's bottom is the range's end.
    const int bottom = int(std::ceil((at.y() + 1) * g.rowHeight + 2 * g.margin));
    QScrollBar* bar = m_edit->verticalScrollBar();
    const int view = m_edit->viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + view)
        bar->setValue(bottom - view);
}

int LongLineView::positionAt(QPoint point) const
{
    const Geometry g = geometry();
    if (g.blocks.empty()) return 0;
    const int top = m_edit->verticalScrollBar()->value();
    const int row = std::clamp(int((point.y() + top - g.margin) / g.rowHeight), 0, g.rows - 1);
    const int column = std::clamp(int(std::lround((point.x() - g.margin) / g.cell)), 0, g.perRow);
    return positionIn(g, row, column);
}

int LongLineView::positionRowsAway(int position, int rows) const
{
    const Geometry g = geometry();
    if (g.blocks.empty()) return position;
    const QPoint at = cellOf(g, position);
    const int row = at.y() + rows;
    if (row < 0) return 0;
    if (row >= g.rows) return g.blocks.back().position + g.blocks.back().length;
    return positionIn(g, row, at.x());
}

int LongLineView::rowStart(int position) const
{
    const Geometry g = geometry();
    if (g.blocks.empty()) return position;
    const QPoint at = cellOf(g, position);
    const Block& b = blockOfRow(g, at.y());
    return b.position + rowFirst(g, b, at.y() - b.firstRow);
}

int LongLineView::rowEnd(int position) const
{
    const Geometry g = geometry();
    if (g.blocks.empty()) return position;
    const QPoint at = cellOf(g, position);
    const Block& b = blockOfRow(g, at.y());
    return b.position + rowEnd(g, b, at.y() - b.firstRow);
}

int LongLineView::rowsInView() const
{
    const Geometry g = geometry();
    // Counts whole rows, 5 for a height of 110 and rows of 20, but at least one in a very low
    // viewport.
    return std::max(1, int(m_edit->viewport()->height() / g.rowHeight));
}

int LongLineView::previous(int position, bool word) const
{
    const Geometry g = geometry();
    if (g.blocks.empty() || position <= 0) return 0;
    const Block& b = blockAt(g, position);
    if (position <= b.position) return position - 1;  // over the paragraph mark before
    const QTextDocument& doc = *m_edit->document();
    const int offset = std::min(position - b.position, b.length);
    return b.position + (word ? wordStart(doc, b.position, b.length, offset, false)
                              : boundary(doc, b.position, b.length, offset, Toward::Before));
}

int LongLineView::next(int position, bool word) const
{
    const Geometry g = geometry();
    if (g.blocks.empty()) return position;
    const Block& b = blockAt(g, position);
    const int offset = std::max(0, position - b.position);
    if (offset >= b.length)  // over the paragraph mark
        return std::min(position + 1, g.blocks.back().position + g.blocks.back().length);
    const QTextDocument& doc = *m_edit->document();
    return b.position + (word ? wordStart(doc, b.position, b.length, offset, true)
                              : boundary(doc, b.position, b.length, offset, Toward::After));
}

}  // namespace richedit
