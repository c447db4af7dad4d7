#include "richedit/longlineview.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "richedit/longlinewrap.h"

namespace richedit {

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
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int length = block.length() - 1;
        const int rows = std::max(1, (length + g.perRow - 1) / g.perRow);
        g.blocks.push_back(Block{block.position(), length, g.rows, rows});
        g.rows += rows;
    }
    return g;
}

const LongLineView::Block& LongLineView::blockAt(const Geometry& g, int position)
{
    auto it = std::upper_bound(g.blocks.begin(), g.blocks.end(), position,
                               [](int p, const Block& b) { return p < b.position; });
    return it == g.blocks.begin() ? g.blocks.front() : *(it - 1);
}

const LongLineView::Block& LongLineView::blockOfRow(const Geometry& g, int row)
{
    auto it = std::upper_bound(g.blocks.begin(), g.blocks.end(), row,
                               [](int r, const Block& b) { return r < b.firstRow; });
    return it == g.blocks.begin() ? g.blocks.front() : *(it - 1);
}

QPoint LongLineView::cellOf(const Geometry& g, int position)
{
    const Block& b = blockAt(g, position);
    const int offset = std::clamp(position - b.position, 0, b.length);
    int row = offset / g.perRow, column = offset % g.perRow;
    if (row >= b.rows) {  // the end of a full last row
        row = b.rows - 1;
        column = g.perRow;
    }
    return QPoint(column, b.firstRow + row);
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
    for (int row = firstRow; row <= lastRow; ++row) {
        const Block& b = blockOfRow(g, row);
        const int from = b.position + (row - b.firstRow) * g.perRow;
        const int count = std::min(g.perRow, b.position + b.length - from);
        if (count <= 0) continue;
        const QString text = LongLineWrap::textAt(*m_edit->document(), from, count);
        const qreal y = g.margin + row * g.rowHeight - top;
        for (int i = 0; i < int(text.size()); ++i) {
            const QRectF cell(g.margin + i * g.cell, y, g.cell, g.rowHeight);
            const bool selected = from + i >= selStart && from + i < selEnd;
            if (selected) painter.fillRect(cell, palette.highlight());
            painter.setPen(selected ? palette.highlightedText().color() : palette.text().color());
            painter.drawText(QPointF(cell.left(), y + g.ascent), QString(text[i]));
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
    const int height = int(std::ceil(g.rows * g.rowHeight + 2 * g.margin));
    const int view = m_edit->viewport()->height();
    QScrollBar* bar = m_edit->verticalScrollBar();
    bar->setRange(0, std::max(0, height - view));
    bar->setPageStep(view);
    bar->setSingleStep(std::max(1, int(g.rowHeight)));
    m_edit->horizontalScrollBar()->setRange(0, 0);
}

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
    const Block& b = blockOfRow(g, row);
    return b.position + std::min(b.length, (row - b.firstRow) * g.perRow + column);
}

int LongLineView::positionRowsAway(int position, int rows) const
{
    const Geometry g = geometry();
    if (g.blocks.empty()) return position;
    const QPoint at = cellOf(g, position);
    const int row = at.y() + rows;
    if (row < 0) return 0;
    if (row >= g.rows) return g.blocks.back().position + g.blocks.back().length;
    const Block& b = blockOfRow(g, row);
    return b.position + std::min(b.length, (row - b.firstRow) * g.perRow + at.x());
}

int LongLineView::rowStart(int position) const
{
    const Geometry g = geometry();
    if (g.blocks.empty()) return position;
    const QPoint at = cellOf(g, position);
    const Block& b = blockOfRow(g, at.y());
    return b.position + (at.y() - b.firstRow) * g.perRow;
}

int LongLineView::rowEnd(int position) const
{
    const Geometry g = geometry();
    if (g.blocks.empty()) return position;
    const QPoint at = cellOf(g, position);
    const Block& b = blockOfRow(g, at.y());
    return b.position + std::min(b.length, (at.y() - b.firstRow + 1) * g.perRow);
}

int LongLineView::rowsInView() const
{
    const Geometry g = geometry();
    return std::max(1, int(m_edit->viewport()->height() / g.rowHeight));
}

}  // namespace richedit
