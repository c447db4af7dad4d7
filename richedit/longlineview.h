// Draws a document that LongLineWrap hides from Qt's layout (one of its paragraphs millions
// of characters long): each paragraph in rows of equal cells, as many per row as the
// width holds, in the font of the paragraph's first character. Only what is on screen is read
// from the document and drawn, so showing, scrolling and moving to the end cost the same
// whatever the paragraph's length. Positions are document positions.
//
// A cell holds a grapheme: an emoji, or a letter with its combining marks. Row r of a paragraph
// holds the graphemes that start among its characters r * n to (r + 1) * n - 1, n the cells a
// row holds, so finding a row needs no more than the text around it; a row of marks and
// emoji holds fewer cells than n. The positions the view gives are between graphemes.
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
    // The grapheme boundary before and after `position`, or with `word` the start of the word
    // before and after it (or the paragraph's edge); the paragraph mark is a grapheme and a word.
    int previous(int position, bool word = false) const;
    int next(int position, bool word = false) const;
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
    // Where row `row` of `b` starts and ends, as offsets in the paragraph.
    int rowFirst(const Geometry& g, const Block& b, int row) const;
    int rowEnd(const Geometry& g, const Block& b, int row) const;
    // The row and column of `position`; a position at the end of a full row stays on it.
    QPoint cellOf(const Geometry& g, int position) const;
    // The position in column `column` of the document's row `row`.
    int positionIn(const Geometry& g, int row, int column) const;
    QRectF caretRect(const Geometry& g, int position) const;

    QTextEdit* m_edit;
};

}  // namespace richedit
