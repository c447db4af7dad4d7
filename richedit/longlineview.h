// Draws a document that LongLineWrap hides from Qt's layout (a few paragraphs, one of them
// millions of characters long): each paragraph in rows of equal cells, as many per row as the
// width holds, in the font of the paragraph's first character. Only what is on screen is read
// from the document and drawn, so showing, scrolling and moving to the end cost the same
// whatever the paragraph's length. Positions are document positions.
#pragma once

#include <vector>

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRectF>

class QPainter;
class QTextCursor;
class QTextEdit;

namespace richedit {

class LongLineView {
public:
    explicit LongLineView(QTextEdit* edit) : m_edit(edit) {}

    // Draws `cursor`'s selection, and its caret when `showCaret`.
    void paint(QPainter& painter, const QRect& exposed, const QTextCursor& cursor,
               bool showCaret) const;
    // Sets the scroll bars' ranges for the rows; the edit's own follow Qt's empty layout.
    void updateScrollBars() const;
    // Scrolls so that `position`'s row is in view.
    void reveal(int position) const;

    int positionAt(QPoint viewportPoint) const;
    // The position `rows` rows below (negative: above) `position`, in the same column.
    int positionRowsAway(int position, int rows) const;
    int rowStart(int position) const;
    int rowEnd(int position) const;
    int rowsInView() const;
    // The caret's rectangle at `position`, in viewport coordinates.
    QRect caretRect(int position) const;

private:
    struct Block {
        int position, length;  // length without the paragraph mark
        int firstRow, rows;
    };
    struct Geometry {
        QFont font;
        qreal cell = 1, rowHeight = 1, ascent = 0, margin = 0;
        int perRow = 1, rows = 0;
        std::vector<Block> blocks;
    };
    Geometry geometry() const;
    static const Block& blockAt(const Geometry& g, int position);
    static const Block& blockOfRow(const Geometry& g, int row);
    // The row and column of `position`; a position at the end of a full row stays on it.
    static QPoint cellOf(const Geometry& g, int position);
    QRectF caretRect(const Geometry& g, int position) const;

    QTextEdit* m_edit;
};

}  // namespace richedit
