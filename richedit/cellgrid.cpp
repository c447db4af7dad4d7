/*
 * Draws dotted lines along the sides of table cells that have no border there. The entry point
 * sets the pen and walks the frame tree down from the root frame, passing over frames that miss
 * the clip. For a table, a binary search finds the rows in view, and just their cells are drawn;
 * the walk then goes on into the table's own child frames, which is how nested tables are reached.
 */
#include "richedit/cellgrid.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include "print/tableboxes.h"
#include "rtf/properties.h"

namespace richedit {

namespace {

using print::TableBoxes;

// The first row whose bottom lies below `y`.
int rowAt(const TableBoxes& boxes, double y)
{
    // With row tops at 0, 20 and 40 and y = 30, the search goes from rows 0–2 to 0–1 and then to
    // row 1. A y outside the table gives the first or last row, so the result is a valid index as
    // long as the table has rows.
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
            // Moves to the cell's last column so that the loop's increment lands on the next cell:
            // one at column 1 spanning two sets 2, and the loop goes on at 3.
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
    // Width 0 makes a cosmetic pen, one pixel wide whatever the painter's scale.
    QPen pen(colour, 0, Qt::DotLine);
    painter.setPen(pen);
    drawFrames(painter, doc, *doc.rootFrame(), clip);
    painter.restore();
}

}  // namespace richedit
