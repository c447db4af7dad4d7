#include "rtf/docbuilder.h"

#include <algorithm>

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>

#include "rtf/lengths.h"
#include "rtf/limits.h"

namespace rtf {

namespace {

// Pending text beyond this many characters goes into the document, which bounds the memory
// that a long stretch of paragraphs in one format holds twice.
constexpr qsizetype kMaxPending = 1 << 20;

}  // namespace

void DocBuilder::text(const QString& s, const QTextCharFormat& format, quint64 formatId)
{
    if (s.isEmpty()) return;
    addRun(s, format, formatId);
}

void DocBuilder::addRun(QStringView s, const QTextCharFormat& format, quint64 formatId)
{
    if (m_runs.empty() || formatId == kNoFormatId || m_runs.back().formatId != formatId) {
        if (m_pending.size() >= kMaxPending) flush();
        // Made in place: a format has no move, and a temporary would be copied.
        Run& run = m_runs.emplace_back();
        run.start = m_pending.size();
        run.format = format;
        run.formatId = formatId;
    }
    m_pending += s;
    m_runs.back().length += s.size();
    m_markLast = false;
}

// The run whose format most runs have: the pending text goes in in that format.
qsizetype DocBuilder::baseRun() const
{
    if (m_runs.size() < 3) return 0;
    QHash<quint64, qsizetype> counts;
    qsizetype best = 0, bestCount = 0;
    for (qsizetype i = 0; i < qsizetype(m_runs.size()); ++i) {
        const qsizetype n = ++counts[m_runs[size_t(i)].formatId];
        if (n > bestCount) {
            best = i;
            bestCount = n;
        }
    }
    return best;
}

// Each insertion costs Qt about the same whatever its length, and so does a change of format:
// the pending paragraphs go in with one insertion, in the format of most of their runs, and
// then only the other runs and paragraphs are given theirs.
void DocBuilder::flush()
{
    if (m_pending.isEmpty()) return;
    if (!m_marks.empty())
        setCursorBlockFormat(m_marks.front().format);  // the block the text starts in
    const Run& base = m_runs[size_t(baseRun())];
    const int start = m_cursor.position();
    m_cursor.insertText(m_pending, base.format);
    const int end = m_cursor.position();
    setPendingBlockFormats(start);
    for (const Run& run : m_runs) {
        if (run.formatId == base.formatId || run.format == base.format) continue;
        m_cursor.setPosition(start + int(run.start));
        m_cursor.setPosition(start + int(run.start + run.length), QTextCursor::KeepAnchor);
        m_cursor.setCharFormat(run.format);
    }
    m_cursor.setPosition(end);
    m_pending.clear();
    m_runs.clear();
    m_marks.clear();
}

// The blocks that the insertion made took the format of the first; each takes that of its
// paragraph, and the last one, which no mark ends yet, that of the one before it.
void DocBuilder::setPendingBlockFormats(int start)
{
    if (m_marks.empty()) return;  // the text stays inside one paragraph
    const QTextBlockFormat& first = m_marks.front().format;
    const size_t count = m_marks.size();
    const auto wanted = [&](size_t block) -> const QTextBlockFormat& {
        return m_marks[qMin(block + 1, count - 1)].format;
    };
    for (size_t block = 0; block < count;) {
        const QTextBlockFormat& format = wanted(block);
        size_t last = block;
        while (last + 1 < count && wanted(last + 1) == format) ++last;
        if (format != first) {
            m_cursor.setPosition(start + int(m_marks[block].at) + 1);
            m_cursor.setPosition(start + int(m_marks[last].at) + 1, QTextCursor::KeepAnchor);
            m_cursor.setBlockFormat(format);
        }
        block = last + 1;
    }
}

QTextCursor& DocBuilder::cursor()
{
    flush();
    m_blockFormatKnown = false;  // the caller may move it
    return m_cursor;
}

void DocBuilder::image(const QTextImageFormat& format)
{
    flush();
    m_cursor.insertImage(format);
}

// Setting a block's format is an edit of the document; most paragraphs already have theirs.
void DocBuilder::setCursorBlockFormat(const QTextBlockFormat& format)
{
    if (m_cursor.blockFormat() != format) m_cursor.setBlockFormat(format);
}

void DocBuilder::setBlockFormat(const QTextBlockFormat& format)
{
    flush();
    setCursorBlockFormat(format);
    m_blockFormatKnown = false;
}

void DocBuilder::paragraph(const QTextBlockFormat& format, const QTextCharFormat& charFormat,
                           quint64 charFormatId)
{
    // Paragraphs go into the pending text as marks. One in the format of the one before ends
    // in the format of the text before its mark, if there is text; one that changes the
    // format, or follows such a change, in `charFormat`.
    const QChar mark = QChar::ParagraphSeparator;
    const bool same = m_blockFormatKnown && format == m_blockFormat;
    if (same && !m_runs.empty() && !m_markLast) {
        m_pending += mark;
        ++m_runs.back().length;
    } else {
        addRun(QStringView(&mark, 1), charFormat, charFormatId);
        m_markLast = !same;
    }
    m_marks.push_back(Mark{m_pending.size() - 1, format});
    m_blockFormat = format;
    m_blockFormatKnown = true;
}

// Moves the cursor to the cell that content goes to next. Cells follow one another in the
// document and an empty cell is one character long, so the next cell is found by counting;
// asking the table for a cell rebuilds its grid, which on every row would be quadratic.
// Rows are added in growing batches for the same reason; finishing the table drops the rest.
void DocBuilder::resolve(Level& level, const RowDefinition& row)
{
    m_blockFormatKnown = false;
    if (level.rowPending) {
        const int skipped = level.rowCells - 1 - level.column;  // empty cells left in the row
        ++level.row;
        level.column = 0;
        level.rowPending = level.cellPending = false;
        if (level.row < level.rowsMade) {
            m_cursor.setPosition(m_cursor.position() + 1 + skipped);
        } else {
            // The new rows follow the last one, so their first cell is found by counting too.
            const int next = m_cursor.position() + 1 + skipped;
            const int more = qBound(1, level.rowsMade, limits::kTableRowBatch);
            level.table->appendRows(more);
            level.rowsMade += more;
            m_cursor.setPosition(next);
        }
        shapeRow(level, row);
    } else if (level.cellPending) {
        level.cellPending = false;
        if (level.column + 1 < level.rowCells) {
            ++level.column;
            m_cursor.setPosition(m_cursor.position() + 1);
            return;
        }
        if (level.columns >= limits::kMaxTableColumns) return;  // the rest stays in this cell
        // So it does past the widest boundary a row can state: written back, a boundary there
        // would be read as a narrower one, and the rows would lose the grid.
        if (!level.grid.empty() &&
            2 * qint64(level.grid.back()) - level.grid[level.grid.size() - 2] >
                4 * qint64(limits::kMaxTwips))
            return;
        appendColumn(level.table);
        // A cell that the row does not define (no \cellx) is as wide as its content.
        if (!level.grid.empty()) {
            const int last = level.grid.back() - level.grid[level.grid.size() - 2];
            level.fits.resize(level.grid.size() - 1, false);
            level.fits.push_back(true);
            level.grid.push_back(level.grid.back() + last);
            setGridWidths(level);
        } else {
            QTextTableFormat f = level.table->format();
            QList<QTextLength> widths = f.columnWidthConstraints();
            widths.resize(level.columns + 1, QTextLength(QTextLength::VariableLength, 0));
            widths.last() = QTextLength(QTextLength::VariableLength, widths.last().rawValue());
            f.setColumnWidthConstraints(widths);
            level.table->setFormat(f);
        }
        if (!level.cellColumns.empty()) level.cellColumns.push_back(level.columns);
        ++level.columns;
        ++level.rowCells;
        ++level.column;
        m_cursor.setPosition(
            level.table->cellAt(level.row, columnOf(level, level.column)).firstPosition());
    }
}

namespace {

// A row's boundaries in twips, its left edge first; empty when they do not increase.
std::vector<int> boundaries(const RowDefinition& row)
{
    std::vector<int> b;
    b.reserve(row.cellRight.size() + 1);
    b.push_back(row.left);
    for (int right : row.cellRight) {
        if (right <= b.back()) return {};
        b.push_back(right);
    }
    return b.size() >= 2 ? b : std::vector<int>{};
}

// The text width of a Letter page with RTF's default margins: what a row whose boundaries
// leave its cells no room spans. A tenth of an inch: the least room a cell is given.
constexpr int kRowWidth = 12240 - 2 * 1800;
constexpr int kMinCellWidth = 144;

// The widths a row's cells get, as boundaries. Where one does not pass the one before
// (\cellx0 from writers that leave widths to the reader), the row's cells share its width
// evenly, as word processors show them: from its edge to its furthest boundary, or across the
// text width when that leaves them less than a tenth of an inch each. One character a line is
// no cell anyone can read. Such a row places no boundaries on the table's grid: it has none.
std::vector<int> widthBoundaries(const RowDefinition& row)
{
    if (std::vector<int> b = boundaries(row); !b.empty() || row.cellRight.empty()) return b;
    const qint64 cells = qint64(row.cellRight.size());
    qint64 end = *std::max_element(row.cellRight.begin(), row.cellRight.end());
    if (end - row.left < cells * kMinCellWidth) end = qint64(row.left) + kRowWidth;
    // Past the widest paper its boundaries would not be written back as read.
    if (end > limits::kMaxTwips) return {};
    std::vector<int> b{row.left};
    for (qint64 c = 1; c <= cells; ++c) b.push_back(int(row.left + (end - row.left) * c / cells));
    return b;
}

}  // namespace

int DocBuilder::columnOf(const Level& level, int cell)
{
    return cell < int(level.cellColumns.size()) ? level.cellColumns[size_t(cell)] : cell;
}

void DocBuilder::setGridWidths(Level& level)
{
    QTextTableFormat f = level.table->format();
    QList<QTextLength> widths;
    // A column that fits its content keeps its boundaries' width for writing (Qt's layout
    // reads no width of a variable column).
    for (size_t i = 1; i < level.grid.size(); ++i)
        widths.append(QTextLength(i - 1 < level.fits.size() && level.fits[i - 1]
                                      ? QTextLength::VariableLength
                                      : QTextLength::FixedLength,
                                  pixelsFromTwips(level.grid[i] - level.grid[i - 1])));
    f.setColumnWidthConstraints(widths);
    // The grid's left edge is the table's: a row reaching left of the rows above moves it.
    if (level.grid.front() != 0 || f.hasProperty(QTextFormat::FrameLeftMargin))
        f.setLeftMargin(pixelsFromTwips(level.grid.front()));
    level.table->setFormat(f);
    level.widthsSet = true;
}

// Gives the row that starts at the cursor the cells its definition draws: boundaries that the
// grid lacks become columns (the rows above keep their cells whole across them), and each
// cell spans the columns between its boundaries; what lies left or right of the row is an
// empty filler cell. Rows drawn on the grid as it is cost nothing.
void DocBuilder::shapeRow(Level& level, const RowDefinition& row)
{
    level.rowCells = level.columns;
    level.cellColumns.clear();
    level.firstCell = 0;
    if (level.grid.empty()) return;
    const std::vector<int> b = boundaries(row);
    if (b.empty() || b == level.grid) return;
    QTextTable* t = level.table;
    const int r = level.row;
    bool widened = false;
    for (int x : b) {
        const auto at = std::lower_bound(level.grid.begin(), level.grid.end(), x);
        if (at != level.grid.end() && *at == x) continue;
        if (level.columns >= limits::kMaxTableColumns) return;
        const int k = int(at - level.grid.begin());
        // A column split in two fits its content in both halves; one added at the right end
        // as the row's cell ending there does, and one added at the left does not.
        if (level.fits.size() == level.grid.size() - 1) {
            const bool inside = k > 0 && k < int(level.grid.size());
            bool fits = inside && level.fits[size_t(k - 1)];
            if (k == int(level.grid.size()))
                for (size_t j = 0; j + 1 < b.size() && j < row.fits.size(); ++j)
                    if (b[j + 1] == x) fits = row.fits[j];
            level.fits.insert(level.fits.begin() + qMin(size_t(k), level.fits.size()), fits);
        }
        level.grid.insert(at, x);
        widened = true;
        if (k == 0) {
            t->insertColumns(0, 1);
            fillEdge(t, r, 0);
        } else if (k == int(level.grid.size()) - 1) {
            appendColumn(t);
            fillEdge(t, r, t->columns() - 1);
        } else {
            t->insertColumns(k, 1);
            for (int above = 0; above < r; ++above) {
                const QTextTableCell cell = t->cellAt(above, k - 1);
                if (cell.column() + cell.columnSpan() - 1 == k - 1)
                    t->mergeCells(above, cell.column(), 1, cell.columnSpan() + 1);
            }
        }
        ++level.columns;
    }
    if (widened) setGridWidths(level);
    std::vector<int> starts;
    starts.reserve(b.size());
    for (int x : b)
        starts.push_back(
            int(std::lower_bound(level.grid.begin(), level.grid.end(), x) - level.grid.begin()));
    // Right to left, so that the columns to merge keep their indexes.
    const bool trailing = starts.back()<level.columns, leading = starts.front()> 0;
    if (trailing && level.columns - starts.back() > 1)
        t->mergeCells(r, starts.back(), 1, level.columns - starts.back());
    for (size_t j = starts.size() - 1; j > 0; --j)
        if (starts[j] - starts[j - 1] > 1)
            t->mergeCells(r, starts[j - 1], 1, starts[j] - starts[j - 1]);
    if (leading && starts.front() > 1) t->mergeCells(r, 0, 1, starts.front());
    const auto markFiller = [&](int column) {
        QTextTableCell cell = t->cellAt(r, column);
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        f.setProperty(FillerCellProperty, true);
        cell.setFormat(f);
    };
    if (trailing) markFiller(starts.back());
    if (leading) markFiller(0);
    if (leading) level.cellColumns.push_back(0);
    level.cellColumns.insert(level.cellColumns.end(), starts.begin(), starts.end() - 1);
    if (trailing) level.cellColumns.push_back(starts.back());
    level.rowCells = int(level.cellColumns.size());
    level.column = level.firstCell = leading ? 1 : 0;
    m_cursor.setPosition(t->cellAt(r, starts.front()).firstPosition());
}

// The rows above reach neither so far left nor so far right: the column added at their `column`
// edge is an empty filler, joined to the filler they had there, so that they write back as read.
void DocBuilder::fillEdge(QTextTable* table, int rows, int column)
{
    for (int above = 0; above < rows; ++above) {
        const QTextTableCell beside = table->cellAt(above, column == 0 ? 1 : column - 1);
        if (beside.format().boolProperty(FillerCellProperty) && beside.rowSpan() == 1 &&
            beside.firstPosition() == beside.lastPosition())
            table->mergeCells(above, qMin(column, beside.column()), 1, beside.columnSpan() + 1);
        QTextTableCell cell = table->cellAt(above, column);
        if (cell.rowSpan() > 1) continue;
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        f.setProperty(FillerCellProperty, true);
        cell.setFormat(f);
    }
}

// QTextTable::appendColumns copies the last width constraint through a reference into the
// list it grows, which reads freed memory; the widths are extended here instead.
void DocBuilder::appendColumn(QTextTable* table)
{
    QTextTableFormat f = table->format();
    QList<QTextLength> widths = f.columnWidthConstraints();
    if (!widths.isEmpty()) {
        f.setColumnWidthConstraints({});
        table->setFormat(f);
    }
    table->appendColumns(1);
    if (!widths.isEmpty()) {
        const QTextLength last = widths.last();
        widths.append(last);
        f.setColumnWidthConstraints(widths);
        table->setFormat(f);
    }
}

void DocBuilder::setWidths(Level& level, const RowDefinition& row)
{
    if (level.widthsSet || row.cellRight.empty()) return;
    level.widthsSet = true;
    QTextTableFormat f = level.table->format();
    QList<QTextLength> widths;
    const std::vector<int> b = widthBoundaries(row);
    int left = row.left;
    for (size_t i = 0; i < row.cellRight.size(); ++i) {
        const int right = b.empty() ? row.cellRight[i] : b[i + 1];
        if (i < row.fits.size() && row.fits[i])
            widths.append(
                QTextLength(QTextLength::VariableLength, pixelsFromTwips(qMax(0, right - left))));
        else
            widths.append(
                QTextLength(QTextLength::FixedLength, pixelsFromTwips(qMax(1, right - left))));
        left = right;
    }
    f.setColumnWidthConstraints(widths);
    level.table->setFormat(f);
}

bool RowDefinition::hasLook() const
{
    static const CellLook plain;
    static const Border none;
    return std::any_of(look.begin(), look.end(), [](const CellLook& l) { return !(l == plain); }) ||
           std::any_of(std::begin(rowBorders), std::end(rowBorders),
                       [](const Border& b) { return !(b == none); });
}

namespace {

// A cell side as Qt draws it; a side the cell leaves open takes the row's border there.
void setSide(QTextTableCellFormat& f, CellLook::Side side, const Border& own, const Border& row)
{
    const Border& b = own.style != Border::None ? own : row;
    if (b.style == Border::None) return;
    static const QTextFrameFormat::BorderStyle styles[] = {
        QTextFrameFormat::BorderStyle_None,   QTextFrameFormat::BorderStyle_Solid,
        QTextFrameFormat::BorderStyle_Double, QTextFrameFormat::BorderStyle_Dotted,
        QTextFrameFormat::BorderStyle_Dashed, QTextFrameFormat::BorderStyle_Solid};
    // 15 twips, three quarters of a point, when the file gives no width; double and thick
    // lines twice as wide. (Qt insets a cell's text by its borders, which Word does not.)
    double width = pixelsFromTwips(b.width > 0 ? b.width : 15);
    if (b.style == Border::Double) width *= 2;
    if (b.style == Border::Thick) width *= 2;
    const QBrush brush(b.color.isValid() ? b.color : QColor(Qt::black));
    switch (side) {
    case CellLook::Top:
        f.setTopBorder(width), f.setTopBorderStyle(styles[b.style]), f.setTopBorderBrush(brush);
        break;
    case CellLook::Left:
        f.setLeftBorder(width), f.setLeftBorderStyle(styles[b.style]), f.setLeftBorderBrush(brush);
        break;
    case CellLook::Bottom:
        f.setBottomBorder(width), f.setBottomBorderStyle(styles[b.style]);
        f.setBottomBorderBrush(brush);
        break;
    case CellLook::Right:
        f.setRightBorder(width), f.setRightBorderStyle(styles[b.style]);
        f.setRightBorderBrush(brush);
        break;
    }
}

}  // namespace

// Gives the cells of the row just ended their borders, shading and vertical alignment. Rows
// that state none are left alone: asking the table for cells costs time.
void DocBuilder::setLooks(Level& level, const RowDefinition& row)
{
    if (!row.hasLook()) return;
    QTextTable* t = level.table;
    const int leading = level.firstCell;
    const int cells = qMin(int(row.look.size()), level.rowCells - leading);
    bool borders = false;
    for (int c = 0; c < cells; ++c) {
        const CellLook& look = row.look[size_t(c)];
        QTextTableCell cell = t->cellAt(level.row, columnOf(level, c + leading));
        if (!cell.isValid()) continue;
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        using R = RowDefinition;
        setSide(f, CellLook::Top, look.sides[CellLook::Top],
                row.rowBorders[level.row == 0 ? R::RowTop : R::RowInsideH]);
        setSide(f, CellLook::Bottom, look.sides[CellLook::Bottom], row.rowBorders[R::RowBottom]);
        setSide(f, CellLook::Left, look.sides[CellLook::Left],
                row.rowBorders[c == 0 ? R::RowLeft : R::RowInsideV]);
        setSide(f, CellLook::Right, look.sides[CellLook::Right],
                row.rowBorders[c == cells - 1 ? R::RowRight : R::RowInsideV]);
        borders = borders || f.hasProperty(QTextFormat::TableCellTopBorder) ||
                  f.hasProperty(QTextFormat::TableCellLeftBorder) ||
                  f.hasProperty(QTextFormat::TableCellBottomBorder) ||
                  f.hasProperty(QTextFormat::TableCellRightBorder);
        if (look.background.isValid()) f.setBackground(look.background);
        static const QTextCharFormat::VerticalAlignment vertical[] = {
            QTextCharFormat::AlignTop, QTextCharFormat::AlignMiddle, QTextCharFormat::AlignBottom};
        if (look.vertical != 0) f.setVerticalAlignment(vertical[look.vertical]);
        if (look.direction != 0) f.setProperty(CellTextDirectionProperty, int(look.direction));
        cell.setFormat(f);
    }
    if (borders && !level.collapsed) {
        level.collapsed = true;
        QTextTableFormat tf = t->format();
        tf.setBorderCollapse(true);
        t->setFormat(tf);
    }
}

void DocBuilder::openTable(const RowDefinition& row, bool nested)
{
    flush();
    m_blockFormatKnown = false;
    const int columns = nested ? 1 : qBound(1, int(row.cellRight.size()), limits::kMaxTableColumns);
    // Borders only where the file draws them: none around the table, each cell its own
    // (setLooks). \trleft moves the table; a cell's text starts \trgaph inside its boundary.
    QTextTableFormat f;
    f.setBorder(0);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    f.setBorderCollapse(false);
    f.setCellSpacing(0);
    f.setCellPadding(pixelsFromTwips(qBound(0, row.gap, 1440)));
    if (!nested && row.left != 0) f.setLeftMargin(pixelsFromTwips(row.left));
    joinEmptyParagraph();
    Level level;
    level.table = m_cursor.insertTable(1, columns, f);
    level.columns = level.rowCells = columns;
    if (!nested) {
        if (std::vector<int> b = boundaries(row); int(b.size()) == columns + 1) {
            level.grid = std::move(b);
            level.fits = row.fits;
            setGridWidths(level);
        } else {
            setWidths(level, row);
        }
    }
    m_tables.push_back(level);
}

// A table inserted at the start of a paragraph leaves an empty paragraph before it; joining
// the paragraph to the one before first keeps the paragraphs as they were.
void DocBuilder::joinEmptyParagraph()
{
    const QTextBlock block = m_cursor.block();
    const QTextBlock previous = block.previous();
    if (!m_cursor.atBlockStart() || !previous.isValid()) return;
    QTextCursor before(previous);
    QTextFrame* frame = m_cursor.currentFrame();
    if (before.currentFrame() != frame) return;
    if (auto* table = qobject_cast<QTextTable*>(frame))
        if (table->cellAt(previous.position()) != table->cellAt(block.position())) return;
    m_cursor.deletePreviousChar();
}

// Joins the cells that the rows' merge flags join: across first, then down.
void DocBuilder::mergeCells(const Level& level)
{
    QTextTable* t = level.table;
    // A boundary the grid lacks (the row stated it after its cells began) places no join.
    const auto column = [&](int x) {
        if (level.grid.empty()) return x;
        const auto at = std::lower_bound(level.grid.begin(), level.grid.end(), x);
        return at != level.grid.end() && *at == x ? int(at - level.grid.begin()) : -1;
    };
    const std::vector<Level::Marked>& m = level.merges;
    const int rows = t->rows(), columns = t->columns();
    const auto valid = [&](int r, int c0, int c1) {
        return r < rows && c0 >= 0 && c1 <= columns && c1 > c0;
    };
    for (size_t i = 0; i < m.size(); ++i) {
        if (!(m[i].flags & RowDefinition::First)) continue;
        size_t last = i;
        while (last + 1 < m.size() && m[last + 1].row == m[i].row &&
               m[last + 1].left == m[last].right && (m[last + 1].flags & RowDefinition::Merged))
            ++last;
        const int c0 = column(m[i].left), c1 = column(m[last].right);
        // Cells that come to one column are no join: written back as one, they would be read
        // as none.
        // The cells to join are the row's own (no filler), starting and ending where the join
        // does.
        const auto own = [&](int c) {
            const QTextTableCell cell = t->cellAt(m[i].row, c);
            return cell.isValid() && !cell.format().boolProperty(FillerCellProperty);
        };
        const auto starts = [&](int c) { return own(c) && t->cellAt(m[i].row, c).column() == c; };
        const auto ends = [&](int c) {
            const QTextTableCell cell = t->cellAt(m[i].row, c - 1);
            return own(c - 1) && cell.column() + cell.columnSpan() == c;
        };
        if (last > i && c1 - c0 > 1 && valid(m[i].row, c0, c1) && starts(c0) && ends(c1)) {
            // Qt gives the joined cell's last paragraph the format of the last cell joined to
            // it; cells the file left empty, as the writer writes them, change nothing.
            const QTextBlockFormat lastFormat =
                t->cellAt(m[i].row, c0).lastCursorPosition().blockFormat();
            bool empty = true;
            for (int c = c0 + 1; c < c1; ++c) {
                const QTextTableCell joined = t->cellAt(m[i].row, c);
                empty = empty && joined.firstPosition() == joined.lastPosition();
            }
            t->mergeCells(m[i].row, c0, 1, c1 - c0);
            if (empty) t->cellAt(m[i].row, c0).lastCursorPosition().setBlockFormat(lastFormat);
            QTextTableCell cell = t->cellAt(m[i].row, c0);
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            f.setProperty(JoinedCellProperty, true);
            cell.setFormat(f);
        }
    }
    for (size_t i = 0; i < m.size(); ++i) {
        if (!(m[i].flags & RowDefinition::FirstOfColumn)) continue;
        int span = 1;
        for (size_t k = i + 1; k < m.size() && m[k].row <= m[i].row + span; ++k)
            if (m[k].row == m[i].row + span && m[k].left == m[i].left &&
                (m[k].flags & RowDefinition::MergedInColumn))
                ++span;
        const int c0 = column(m[i].left);
        if (span > 1 && valid(m[i].row + span - 1, c0, c0 + 1))
            t->mergeCells(m[i].row, c0, span, t->cellAt(m[i].row, c0).columnSpan());
    }
}

void DocBuilder::closeTable()
{
    flush();
    m_blockFormatKnown = false;
    Level& level = m_tables.back();
    QTextTable* t = level.table;
    const int used = level.row + 1;
    if (level.rowsMade > used) t->removeRows(used, level.rowsMade - used);
    mergeCells(level);
    if (level.headerRows > 0 && level.headerRows < used) {
        QTextTableFormat f = t->format();
        f.setHeaderRowCount(level.headerRows);
        t->setFormat(f);
    }
    m_tables.pop_back();
    m_cursor.setPosition(t->lastPosition() + 1);
}

void DocBuilder::enterDepth(int depth, const RowDefinition& row)
{
    depth = qBound(0, depth, limits::kMaxTableDepth);
    while (int(m_tables.size()) > depth) closeTable();
    // Each row added costs Qt time in proportion to the table's size; a very long table goes
    // on as another one.
    if (!m_tables.empty() && m_tables.back().rowPending &&
        m_tables.back().row + 1 >= limits::kMaxTableRows)
        closeTable();
    if (!m_tables.empty()) {
        Level& inner = m_tables.back();
        if (inner.rowPending || inner.cellPending) {
            flush();
            resolve(inner, row);
        }
    }
    while (int(m_tables.size()) < depth) openTable(row, !m_tables.empty());
}

void DocBuilder::endCell(int depth, const QTextBlockFormat& format, const RowDefinition& row)
{
    enterDepth(qMax(1, depth), row);
    flush();
    setCursorBlockFormat(format);
    m_blockFormatKnown = false;
    m_tables.back().cellPending = true;
}

void DocBuilder::setHeight(Level& level, int height)
{
    for (int c = 0; c < level.columns; ++c) {
        QTextTableCell cell = level.table->cellAt(level.row, c);
        if (!cell.isValid() || cell.row() != level.row || cell.column() != c) continue;
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        f.setProperty(RowHeightProperty, height);
        cell.setFormat(f);
    }
}

void DocBuilder::endRow(int depth, const RowDefinition& row)
{
    depth = qBound(1, depth, limits::kMaxTableDepth);
    if (int(m_tables.size()) < depth) return;  // a row that ends no table
    while (int(m_tables.size()) > depth) closeTable();
    Level& level = m_tables.back();
    setWidths(level, row);
    setLooks(level, row);
    // A nested table's definition follows its cells: the gap it opened with was the row's
    // around it.
    if (m_tables.size() > 1 && level.row == 0) {
        QTextTableFormat f = level.table->format();
        f.setCellPadding(pixelsFromTwips(qBound(0, row.gap, 1440)));
        level.table->setFormat(f);
    }
    if (row.height != 0) setHeight(level, row.height);
    if (row.header && level.headerRows == level.row) ++level.headerRows;
    if (std::any_of(row.merge.begin(), row.merge.end(), [](quint8 m) { return m != 0; })) {
        // By boundaries: later rows may add columns. Without a grid, a cell is a column.
        const std::vector<int> b = level.grid.empty() ? std::vector<int>{} : boundaries(row);
        for (size_t c = 0; c < row.merge.size(); ++c) {
            if (!row.merge[c]) continue;
            if (b.size() == row.merge.size() + 1)
                level.merges.push_back({level.row, b[c], b[c + 1], row.merge[c]});
            else
                level.merges.push_back({level.row, int(c), int(c) + 1, row.merge[c]});
        }
    }
    level.cellPending = false;
    level.rowPending = true;
}

void DocBuilder::finish(const QTextBlockFormat* format, const QTextBlockFormat* cellFormat)
{
    if (cellFormat && !m_tables.empty() && !m_tables.back().cellPending &&
        !m_tables.back().rowPending)
        setBlockFormat(*cellFormat);
    while (!m_tables.empty()) closeTable();
    flush();
    if (format) setCursorBlockFormat(*format);
}

}  // namespace rtf
