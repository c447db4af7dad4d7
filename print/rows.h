// Table rows as files give them: a row's height (rtf::RowHeightProperty: at least that tall,
// or exactly when stated negative), and cells whose text runs upward or downward
// (rtf::CellTextDirectionProperty). Qt's table layout knows neither: a row is as tall as its
// tallest cell, and text runs across. A row is made taller by padding its cells where their
// vertical alignment leaves room; the paper cuts what an exact row cannot hold and turns the
// text of turned cells, which it paints itself.
#pragma once

#include <memory>
#include <vector>

class QPainter;
class QRectF;
class QTextDocument;
class QTextTable;

namespace print {

// Pads the cells of every row of `doc`'s tables that states a height, so that the row is at
// least that tall, after taking off what fitting added before (rtf::RowFitPaddingProperty).
// The window's document gets this once it is read; paper fits its own copy again.
void fitRowHeights(QTextDocument& doc);

// The cells of a stretch of paper whose text runs upward or downward: their text taken out of
// the stretch and painted turned in their boxes.
class TurnedCells {
public:
    TurnedCells();
    ~TurnedCells();

    // Takes the text of each turned cell out of `stretch`, a copy of the document.
    void takeFrom(QTextDocument& stretch);
    // Fits the rows of `stretch`, laid out at its page width: each row as tall as it states
    // (exact rows cut where their cells' text goes on below), and each row with a turned
    // cell tall enough for the cell's lines to run along it.
    void fitRows(QTextDocument& stretch);
    // Paints the turned cells that meet `clip`, the painter in `stretch`'s coordinates.
    void paint(QPainter& painter, const QTextDocument& stretch, const QRectF& clip) const;

private:
    struct Cell;
    std::vector<std::unique_ptr<Cell>> m_cells;
};

}  // namespace print
