#include "richedit/cellgrid.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include "rtf/properties.h"

namespace richedit {

namespace {

// Qt's layout keeps the boxes of cells to itself; they are found from where it puts each
// cell's first paragraph, which starts inside the cell's border and padding.
class TableBoxes {
public:
    enum Side { Top, Left, Bottom, Right };

    TableBoxes(const QTextDocument& doc, QTextTable& table)
        : m_layout(*doc.documentLayout()), m_table(table), m_format(table.format())
    {
        // Qt gives a table's size, but places its box at its first cell's text.
        const QSizeF size = m_layout.frameBoundingRect(&table).size();
        const double inset = tableBorder() + m_format.padding() + m_format.cellSpacing();
        m_top = cellTop(0);
        const QTextTableCell first = table.cellAt(0, 0);
        const QTextTableCellFormat f = first.format().toTableCellFormat();
        m_left = contentLeft(first) - padding(f, Left) - border(f, Left);
        m_right = m_left + size.width() - 2 * inset;
        m_bottom = m_top + size.height() - 2 * inset;
    }

    int rows() const { return m_table.rows(); }

    // The top of row `row`; the bottom of the last one for rows().
    double rowTop(int row) const
    {
        if (row <= 0) return m_top;
        if (row >= m_table.rows()) return m_bottom;
        return cellTop(row);
    }

    QRectF cellBox(const QTextTableCell& cell) const
    {
        const QTextTableCellFormat f = cell.format().toTableCellFormat();
        const double left = contentLeft(cell) - padding(f, Left) - border(f, Left);
        const int next = cell.column() + cell.columnSpan();
        double right = m_right;
        if (next < m_table.columns()) {
            const QTextTableCell after = m_table.cellAt(cell.row(), next);
            const QTextTableCellFormat a = after.format().toTableCellFormat();
            right = contentLeft(after) - padding(a, Left) - border(a, Left);
        }
        return QRectF(QPointF(left, rowTop(cell.row())),
                      QPointF(right, rowTop(cell.row() + cell.rowSpan())));
    }

    // Whether Qt draws a border on that side of the cell: its own, or the table's around
    // every cell.
    bool hasBorder(const QTextTableCellFormat& f, Side side) const { return border(f, side) > 0; }

private:
    // Where the cells of `row` start their text, less their padding and border: the row's
    // top, unless all its cells are aligned lower than the top, when the tallest one's is. A
    // row that no cell starts in (all come from above) is taken as starting with the one above.
    double cellTop(int row) const
    {
        for (; row >= 0; --row) {
            double top = HUGE_VAL;
            for (int column = 0; column < m_table.columns(); ++column) {
                const QTextTableCell cell = m_table.cellAt(row, column);
                if (cell.row() != row) continue;
                const QTextTableCellFormat f = cell.format().toTableCellFormat();
                top = qMin(top, contentTop(cell) - padding(f, Top) - border(f, Top));
            }
            if (top < HUGE_VAL) return top;
        }
        return 0;
    }

    double tableBorder() const
    {
        return m_format.borderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : m_format.border();
    }

    double border(const QTextTableCellFormat& f, Side side) const
    {
        static const QTextFormat::Property widths[] = {
            QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
            QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder};
        static const QTextFormat::Property styles[] = {
            QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
            QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
        const QVariant width = f.property(widths[side]);
        if (!width.isValid()) return tableBorder();
        const QVariant style = f.property(styles[side]);
        if (style.isValid() && style.toInt() == QTextFrameFormat::BorderStyle_None) return 0;
        return width.toReal();
    }

    double padding(const QTextTableCellFormat& f, Side side) const
    {
        static const QTextFormat::Property paddings[] = {
            QTextFormat::TableCellTopPadding, QTextFormat::TableCellLeftPadding,
            QTextFormat::TableCellBottomPadding, QTextFormat::TableCellRightPadding};
        const QVariant own = f.property(paddings[side]);
        return own.isValid() ? own.toReal() : m_format.cellPadding();
    }

    QRectF firstBlock(const QTextTableCell& cell) const
    {
        return m_layout.blockBoundingRect(cell.firstCursorPosition().block());
    }
    double contentLeft(const QTextTableCell& cell) const { return firstBlock(cell).left(); }
    double contentTop(const QTextTableCell& cell) const { return firstBlock(cell).top(); }
    const QAbstractTextDocumentLayout& m_layout;
    QTextTable& m_table;
    const QTextTableFormat m_format;
    double m_top, m_left, m_right, m_bottom;
};

// The first row whose bottom lies below `y`.
int rowAt(const TableBoxes& boxes, double y)
{
    int low = 0, high = boxes.rows() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (boxes.rowTop(middle + 1) < y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void drawTable(QPainter& painter, const QTextDocument& doc, QTextTable& table, const QRectF& clip)
{
    if (table.rows() == 0 || table.columns() == 0) return;
    const TableBoxes boxes(doc, table);
    const int first = rowAt(boxes, clip.top()), last = rowAt(boxes, clip.bottom());
    const auto line = [&](QPointF from, QPointF to) {
        // On pixel centres, so that a one-pixel line stays one pixel.
        const auto centre = [](QPointF p) {
            return QPointF(std::floor(p.x()) + 0.5, std::floor(p.y()) + 0.5);
        };
        painter.drawLine(centre(from), centre(to));
    };
    for (int row = first; row <= last; ++row)
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            column = cell.column() + cell.columnSpan() - 1;
            // A cell spanning rows is drawn once: at its own row, or the first in view.
            if (cell.row() != row && row != first) continue;
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            if (f.boolProperty(rtf::FillerCellProperty)) continue;
            const QRectF box = boxes.cellBox(cell);
            using S = TableBoxes;
            if (!boxes.hasBorder(f, S::Top)) line(box.topLeft(), box.topRight());
            if (!boxes.hasBorder(f, S::Left)) line(box.topLeft(), box.bottomLeft());
            if (!boxes.hasBorder(f, S::Bottom)) line(box.bottomLeft(), box.bottomRight());
            if (!boxes.hasBorder(f, S::Right)) line(box.topRight(), box.bottomRight());
        }
}

void drawFrames(QPainter& painter, const QTextDocument& doc, const QTextFrame& frame,
                const QRectF& clip)
{
    const QAbstractTextDocumentLayout& layout = *doc.documentLayout();
    for (QTextFrame* child : frame.childFrames()) {
        if (!layout.frameBoundingRect(child).intersects(clip)) continue;
        if (auto* table = qobject_cast<QTextTable*>(child)) drawTable(painter, doc, *table, clip);
        drawFrames(painter, doc, *child, clip);
    }
}

}  // namespace

void drawCellGrid(QPainter& painter, const QTextDocument& doc, const QRectF& clip,
                  const QColor& colour)
{
    painter.save();
    QPen pen(colour, 0, Qt::DotLine);
    painter.setPen(pen);
    drawFrames(painter, doc, *doc.rootFrame(), clip);
    painter.restore();
}

}  // namespace richedit
