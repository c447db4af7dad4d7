/*
 * Works back from the position of each cell's first paragraph to the edges of rows and cells, by
 * taking off the cell's padding and border. The constructor stores the table's four outer edges;
 * inner edges are asked of the layout at each call. After an edit or a new layout the two would no
 * longer agree, so an object serves one finished layout only.
 */
#include "print/tableboxes.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace print {

TableBoxes::TableBoxes(const QTextDocument& doc, QTextTable& table)
    : m_layout(*doc.documentLayout()), m_table(table), m_format(table.format())
{
    // Qt gives a table's size, but places its box at its first cell's text.
    const QSizeF size = m_layout.frameBoundingRect(&table).size();
    // What lies between the table's outer edge and its cells, on each side. With a border of 1,
    // padding of 0 and spacing of 2 it is 3, so a table 500 wide has its cells' right edge 494
    // past m_left.
    const double inset = tableBorder() + m_format.padding() + m_format.cellSpacing();
    m_top = cellTop(0);
    const QTextTableCell first = table.cellAt(0, 0);
    const QTextTableCellFormat f = first.format().toTableCellFormat();
    m_left = contentLeft(first) - padding(f, Left) - border(f, Left);
    m_right = m_left + size.width() - 2 * inset;
    m_bottom = m_top + size.height() - 2 * inset;
}

int TableBoxes::rows() const { return m_table.rows(); }

double TableBoxes::rowTop(int row) const
{
    if (row <= 0) return m_top;
    // A cell that reaches the last row asks for row() + rowSpan(), which equals rows(), and gets
    // the table's bottom here.
    if (row >= m_table.rows()) return m_bottom;
    return cellTop(row);
}

QRectF TableBoxes::cellBox(const QTextTableCell& cell) const
{
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    const double left = contentLeft(cell) - padding(f, Left) - border(f, Left);
    const int next = cell.column() + cell.columnSpan();
    // A cell ends where its right neighbour starts, so the box takes in any spacing between them.
    // In a table of 3 columns, a cell at column 1 spanning 2 has next = 3 and ends at m_right.
    double right = m_right;
    if (next < m_table.columns()) {
        const QTextTableCell after = m_table.cellAt(cell.row(), next);
        const QTextTableCellFormat a = after.format().toTableCellFormat();
        right = contentLeft(after) - padding(a, Left) - border(a, Left);
    }
    return QRectF(QPointF(left, rowTop(cell.row())),
                  QPointF(right, rowTop(cell.row() + cell.rowSpan())));
}

// Where the cells of `row` start their text, less their padding and border: the row's top,
// unless all its cells are aligned lower than the top, when the tallest one's is. A row that no
// cell starts in (all come from above) is taken as starting with the one above.
double TableBoxes::cellTop(int row) const
{
    for (; row >= 0; --row) {
        double top = HUGE_VAL;
        for (int column = 0; column < m_table.columns(); ++column) {
            const QTextTableCell cell = m_table.cellAt(row, column);
            // A cell merged from above has its text in an earlier row, and would pull this row's
            // top up to there.
            if (cell.row() != row) continue;
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            // Text at 110 and 130, each with padding 4 and border 1, gives 105: the highest cell
            // decides.
            top = qMin(top, contentTop(cell) - padding(f, Top) - border(f, Top));
        }
        if (top < HUGE_VAL) return top;
    }
    return 0;
}

double TableBoxes::tableBorder() const
{
    return m_format.borderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : m_format.border();
}

double TableBoxes::border(const QTextTableCellFormat& f, Side side) const
{
    // Both arrays follow the order of Side, which indexes them.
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

double TableBoxes::padding(const QTextTableCellFormat& f, Side side) const
{
    static const QTextFormat::Property paddings[] = {
        QTextFormat::TableCellTopPadding, QTextFormat::TableCellLeftPadding,
        QTextFormat::TableCellBottomPadding, QTextFormat::TableCellRightPadding};
    const QVariant own = f.property(paddings[side]);
    // A cell's own padding of 0 counts as stated; only an unset one falls back to the table's.
    return own.isValid() ? own.toReal() : m_format.cellPadding();
}

QRectF TableBoxes::firstBlock(const QTextTableCell& cell) const
{
    return m_layout.blockBoundingRect(cell.firstCursorPosition().block());
}

}  // namespace print
