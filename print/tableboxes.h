// Where Qt's layout puts a table's rows and cells. It keeps the boxes to itself; they are found
// from where it puts each cell's first paragraph, which starts inside the cell's border and
// padding. The screen's cell grid and the paper's rows read them alike.
#pragma once

#include <QRectF>
#include <QTextTableFormat>

class QAbstractTextDocumentLayout;
class QTextDocument;
class QTextTable;
class QTextTableCell;

namespace print {

class TableBoxes {
public:
    enum Side { Top, Left, Bottom, Right };

    // `doc` laid out.
    TableBoxes(const QTextDocument& doc, QTextTable& table);

    int rows() const;
    // The top of row `row`; the bottom of the last one for rows().
    double rowTop(int row) const;
    QRectF cellBox(const QTextTableCell& cell) const;
    // Whether Qt draws a border on that side of the cell: its own, or the table's around
    // every cell.
    bool hasBorder(const QTextTableCellFormat& f, Side side) const { return border(f, side) > 0; }
    double border(const QTextTableCellFormat& f, Side side) const;
    double padding(const QTextTableCellFormat& f, Side side) const;

private:
    double cellTop(int row) const;
    double tableBorder() const;
    QRectF firstBlock(const QTextTableCell& cell) const;
    double contentLeft(const QTextTableCell& cell) const { return firstBlock(cell).left(); }
    double contentTop(const QTextTableCell& cell) const { return firstBlock(cell).top(); }

    const QAbstractTextDocumentLayout& m_layout;
    QTextTable& m_table;
    const QTextTableFormat m_format;
    double m_top, m_left, m_right, m_bottom;
};

}  // namespace print
