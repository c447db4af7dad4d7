// Puts what the reader finds into a QTextDocument at a cursor: runs of text with one format
// each, paragraphs, images and (nested) tables.
#pragma once

#include <vector>

#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QTextTable>

#include "rtf/properties.h"

namespace rtf {

// One side of a cell's border as the file draws it (\brdrs, \brdrdb, ...; \brdrw; \brdrcf).
struct Border {
    enum Style : quint8 { None, Single, Double, Dotted, Dashed, Thick };
    Style style = None;
    int width = 0;  // twips; 0: the default hairline
    QColor color;   // invalid: automatic (black)
    bool operator==(const Border&) const = default;
};

// How a cell looks: its borders (top, left, bottom, right), shading, vertical alignment.
struct CellLook {
    enum Side { Top, Left, Bottom, Right };
    Border sides[4];
    QColor background;     // \clcbpat with \clcfpat and \clshdng mixed in
    quint8 vertical = 0;   // 0 top, 1 centre, 2 bottom
    quint8 direction = 0;  // as CellTextDirectionProperty has it
    bool operator==(const CellLook&) const = default;
};

// The cell boundaries of a table row (\cellx, in twips from the margin) and how its cells look.
struct RowDefinition {
    enum Merge : quint8 { First = 1, Merged = 2, FirstOfColumn = 4, MergedInColumn = 8 };
    enum RowSide { RowTop, RowLeft, RowBottom, RowRight, RowInsideH, RowInsideV };
    std::vector<int> cellRight;
    std::vector<quint8> merge;   // per cell: \clmgf, \clmrg, \clvmgf, \clvmrg
    std::vector<CellLook> look;  // per cell
    std::vector<bool> fits;      // per cell: as wide as its content (\clftsWidth1)
    Border rowBorders[6];        // \trbrdrt, l, b, r, h, v: where a cell states no border
    int gap = 0;                 // \trgaph: half the space between cells
    int left = 0;                // \trleft: the row's left edge
    bool header = false;         // \trhdr: repeated at the top of each page
    int height = 0;              // \trrh: as RowHeightProperty has it; 0 when unstated
    CellLook next;               // the look of the cell whose \cellx comes next
    bool hasLook() const;
};

class DocBuilder {
public:
    explicit DocBuilder(QTextCursor& cursor) : m_cursor(cursor) {}

    // An id that no format has.
    static constexpr quint64 kNoFormatId = ~quint64(0);

    // Text in a format; `formatId` is the same for equal formats and differs for others, so
    // that runs are batched without comparing formats.
    void text(const QString& s, const QTextCharFormat& format, quint64 formatId);
    void image(const QTextImageFormat& format);
    // Ends the paragraph in `format`; the paragraph mark takes `charFormat`, whose id it is.
    void paragraph(const QTextBlockFormat& format, const QTextCharFormat& charFormat,
                   quint64 charFormatId = kNoFormatId);
    // Places the cursor for content at table depth `depth` (0: outside tables).
    void enterDepth(int depth, const RowDefinition& row);
    void endCell(int depth, const QTextBlockFormat& format, const RowDefinition& row);
    void endRow(int depth, const RowDefinition& row);
    // Closes open tables; with `format` set, gives the last paragraph that format, and with
    // `cellFormat` set, the paragraph left open in a cell that one.
    void finish(const QTextBlockFormat* format, const QTextBlockFormat* cellFormat = nullptr);
    // Gives the paragraph at the cursor `format` now (its end would give it later).
    void setBlockFormat(const QTextBlockFormat& format);

    // The cursor where content goes next, with pending text written.
    QTextCursor& cursor();
    int depth() const { return int(m_tables.size()); }
    // In a cell whose paragraph goes on (no \cell or \row ended it).
    bool inCell() const
    {
        return !m_tables.empty() && !m_tables.back().cellPending && !m_tables.back().rowPending;
    }

private:
    struct Level {
        QTextTable* table = nullptr;
        int row = 0, column = 0;
        int rowsMade = 1, columns = 1;  // the table's size, kept here: asking it is slow
        bool cellPending = false, rowPending = false;
        bool widthsSet = false;
        bool collapsed = false;  // some cell has borders: Qt draws cell borders collapsed only
        int headerRows = 0;
        // The boundaries (twips) of all rows' cells: each column runs between two, and a row's
        // cell spans the columns between its own. Empty for tables whose rows give none in
        // order (nested ones: their definition follows their cells); a cell is a column then.
        std::vector<int> grid;
        std::vector<bool> fits;  // per grid column: as wide as its content, not its boundaries
        int rowCells = 1;        // cells of the row being filled, with fillers
        int firstCell = 0;       // its first own cell: 1 after a filler on its left
        std::vector<int> cellColumns;  // its cells' first columns; empty: one cell a column
        struct Marked {                // a cell with merge flags, by its boundaries
            int row, left, right;
            quint8 flags;
        };
        std::vector<Marked> merges;
    };
    static void mergeCells(const Level& level);
    void shapeRow(Level& level, const RowDefinition& row);
    static void setGridWidths(Level& level);
    static int columnOf(const Level& level, int cell);
    void flush();
    void setCursorBlockFormat(const QTextBlockFormat& format);
    void resolve(Level& level, const RowDefinition& row);
    void closeTable();
    void joinEmptyParagraph();
    void openTable(const RowDefinition& row, bool nested);
    void setWidths(Level& level, const RowDefinition& row);
    void setLooks(Level& level, const RowDefinition& row);
    static void setHeight(Level& level, int height);
    static void appendColumn(QTextTable* table);
    static void fillEdge(QTextTable* table, int rows, int column);

    // A stretch of the pending text in one format.
    struct Run {
        qsizetype start = 0, length = 0;
        QTextCharFormat format;
        quint64 formatId = kNoFormatId;
    };
    // The end of a pending paragraph and the paragraph's format.
    struct Mark {
        qsizetype at = 0;
        QTextBlockFormat format;
    };
    void addRun(QStringView s, const QTextCharFormat& format, quint64 formatId);
    qsizetype baseRun() const;
    void setPendingBlockFormats(int start);

    QTextCursor& m_cursor;
    QString m_pending;  // text and paragraph marks not yet in the document
    std::vector<Run> m_runs;
    std::vector<Mark> m_marks;
    bool m_markLast = false;  // the pending text ends in the mark of a change of format
    std::vector<Level> m_tables;
    QTextBlockFormat m_blockFormat;  // the format of the block at the cursor, when known
    bool m_blockFormatKnown = false;
};

}  // namespace rtf
