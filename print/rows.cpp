#include "print/rows.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include "print/tableboxes.h"
#include "rtf/lengths.h"
#include "rtf/properties.h"

namespace print {

namespace {

enum Direction { Across = 0, Downward = 1, Upward = 2 };

// Letter paper's text width with inch margins.
constexpr int kTextWidthTwips = 9360;

// Each table of `frame`, a nested one after the one around it.
void collectTables(const QTextFrame& frame, std::vector<QTextTable*>& tables)
{
    for (QTextFrame* child : frame.childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child);
            table && table->rows() > 0 && table->columns() > 0)
            tables.push_back(table);
        collectTables(*child, tables);
    }
}

// Calls `f` for each cell of `table` once, where it starts.
template <typename F>
void forEachCell(QTextTable& table, F f)
{
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) {
            QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() == r && cell.column() == c) f(cell);
        }
}

// Row `row`'s height as the file states it, in twips (negative: exactly); 0 when it states none.
int statedHeight(QTextTable& table, int row)
{
    for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(row, c);
        if (cell.row() == row && cell.format().hasProperty(rtf::RowHeightProperty))
            return cell.format().intProperty(rtf::RowHeightProperty);
    }
    return 0;
}

// Whether any row of `table` states a height or was fitted to one.
bool hasHeights(QTextTable& table)
{
    bool found = false;
    forEachCell(table, [&](const QTextTableCell& cell) {
        const QTextCharFormat f = cell.format();
        found = found || f.hasProperty(rtf::RowHeightProperty) ||
                f.hasProperty(rtf::RowFitPaddingProperty);
    });
    return found;
}

// Takes off the padding that fitting added.
void unfit(QTextTable& table)
{
    forEachCell(table, [](QTextTableCell& cell) {
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        const QVariant added = f.property(rtf::RowFitPaddingProperty);
        if (!added.isValid()) return;
        const QList<qreal> fit = added.value<QList<qreal>>();
        if (fit.size() == 4 && fit[2] != 0)
            f.setTopPadding(f.topPadding() - fit[0]);
        else
            f.clearProperty(QTextFormat::TableCellTopPadding);
        if (fit.size() == 4 && fit[3] != 0)
            f.setBottomPadding(f.bottomPadding() - fit[1]);
        else
            f.clearProperty(QTextFormat::TableCellBottomPadding);
        f.clearProperty(rtf::RowFitPaddingProperty);
        cell.setFormat(f);
    });
}

// Pads the cells that start in each row of `table` so that it is at least `wanted` (layout
// pixels) tall: below the text of cells aligned at the top, above it at the bottom, both
// halves when centred, so that each cell's text stays where its alignment puts it.
void padRows(const QTextDocument& doc, QTextTable& table, const std::vector<double>& wanted)
{
    const TableBoxes boxes(doc, table);
    std::vector<double> extra(size_t(table.rows()), 0);
    for (int r = 0; r < table.rows(); ++r)
        if (wanted[size_t(r)] > 0)
            extra[size_t(r)] = wanted[size_t(r)] - (boxes.rowTop(r + 1) - boxes.rowTop(r));
    forEachCell(table, [&](QTextTableCell& cell) {
        const double e = extra[size_t(cell.row())];
        if (e < 0.5 || cell.rowSpan() > 1) return;
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        double above = 0;
        if (f.verticalAlignment() == QTextCharFormat::AlignMiddle) above = e / 2;
        if (f.verticalAlignment() == QTextCharFormat::AlignBottom) above = e;
        const bool ownTop = f.hasProperty(QTextFormat::TableCellTopPadding);
        const bool ownBottom = f.hasProperty(QTextFormat::TableCellBottomPadding);
        f.setTopPadding(boxes.padding(f, TableBoxes::Top) + above);
        f.setBottomPadding(boxes.padding(f, TableBoxes::Bottom) + e - above);
        f.setProperty(rtf::RowFitPaddingProperty,
                      QVariant::fromValue(QList<qreal>{above, e - above, qreal(ownTop ? 1 : 0),
                                                       qreal(ownBottom ? 1 : 0)}));
        cell.setFormat(f);
    });
}

double pixelsOf(int twips) { return rtf::pixelsFromTwips(std::abs(twips)); }

// The wanted height of each row of `table` as it states it, in layout pixels.
std::vector<double> statedHeights(QTextTable& table)
{
    std::vector<double> wanted(size_t(table.rows()), 0);
    for (int r = 0; r < table.rows(); ++r) wanted[size_t(r)] = pixelsOf(statedHeight(table, r));
    return wanted;
}

// The cells of `table`'s exactly tall rows lose the lines that go on below the row (all but a
// first line, which a row shows however low it is).
void cutExactRows(QTextDocument& doc, QTextTable& table)
{
    const TableBoxes boxes(doc, table);
    const QAbstractTextDocumentLayout& layout = *doc.documentLayout();
    std::vector<std::pair<int, int>> cuts;  // positions from and to
    forEachCell(table, [&](const QTextTableCell& cell) {
        const int stated = statedHeight(table, cell.row());
        if (stated >= 0 || cell.rowSpan() > 1) return;
        for (auto it = cell.begin(); !it.atEnd(); ++it)
            if (it.currentFrame()) return;  // a table in it is not cut through
        const QTextTableCellFormat f = cell.format().toTableCellFormat();
        const double limit = boxes.rowTop(cell.row()) + pixelsOf(stated) -
                             boxes.padding(f, TableBoxes::Bottom) -
                             boxes.border(f, TableBoxes::Bottom);
        const QTextBlock first = doc.findBlock(cell.firstPosition());
        for (QTextBlock b = first; b.isValid() && b.position() <= cell.lastPosition();
             b = b.next()) {
            const QTextLayout* lines = b.layout();
            const double top = layout.blockBoundingRect(b).top();
            for (int i = b == first ? 1 : 0; lines && i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                if (top + line.y() + line.height() <= limit + 0.5) continue;
                // From a paragraph's start, its mark before it goes too: no empty line is left.
                const int from = b.position() + line.textStart() - (i == 0 ? 1 : 0);
                cuts.emplace_back(from, cell.lastPosition());
                return;
            }
        }
    });
    std::sort(cuts.rbegin(), cuts.rend());
    QTextCursor cursor(&doc);
    for (const auto& [from, to] : cuts) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

// A turned cell's text, which finds its pictures in the document it was taken from.
class TurnedText : public QTextDocument {
public:
    explicit TurnedText(const QTextDocument& from) : m_from(from) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        const QVariant own = m_from.resource(type, name);
        return own.isValid() ? own : QTextDocument::loadResource(type, name);
    }

private:
    const QTextDocument& m_from;
};

// What a turned cell's lines run along: its height within its borders. The padding above and
// below a cell's text comes from the gap between cells (\trgaph), which a word processor
// leaves at the sides only; turned, the text would lose to it the room along its lines.
double verticalInset(const TableBoxes& boxes, const QTextTableCellFormat& f)
{
    return boxes.border(f, TableBoxes::Top) + boxes.border(f, TableBoxes::Bottom);
}

}  // namespace

void fitRowHeights(QTextDocument& doc)
{
    std::vector<QTextTable*> tables;
    collectTables(*doc.rootFrame(), tables);
    tables.erase(
        std::remove_if(tables.begin(), tables.end(), [](QTextTable* t) { return !hasHeights(*t); }),
        tables.end());
    if (tables.empty()) return;
    // A document that no view has laid out yet has no layout to measure: it is laid out as
    // wide as a page's text (the columns of most rows are as wide as the file says anyway).
    const QSizeF page = doc.pageSize();
    if (page.width() <= 0) doc.setPageSize(QSizeF(rtf::pixelsFromTwips(kTextWidthTwips), -1));
    for (QTextTable* table : tables) unfit(*table);
    // Nested tables first: their rows' heights are part of the cells around them.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        padRows(doc, **it, statedHeights(**it));
    if (page.width() <= 0) doc.setPageSize(page);
}

struct TurnedCells::Cell {
    QTextTable* table;
    int row, column;
    int direction;
    std::unique_ptr<QTextDocument> text;
};

TurnedCells::TurnedCells() = default;
TurnedCells::~TurnedCells() = default;

void TurnedCells::takeFrom(QTextDocument& stretch)
{
    std::vector<QTextTable*> tables;
    collectTables(*stretch.rootFrame(), tables);
    for (QTextTable* table : tables)
        forEachCell(*table, [&](const QTextTableCell& cell) {
            const int direction = cell.format().intProperty(rtf::CellTextDirectionProperty);
            if (direction != Downward && direction != Upward) return;
            if (cell.firstPosition() == cell.lastPosition()) return;
            // A table in it would leave the stretch with the text: the cell stays across.
            for (auto it = cell.begin(); !it.atEnd(); ++it)
                if (it.currentFrame()) return;
            QTextCursor range(&stretch);
            range.setPosition(cell.firstPosition());
            range.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
            auto text = std::make_unique<TurnedText>(stretch);
            text->setUndoRedoEnabled(false);
            text->setDefaultFont(stretch.defaultFont());
            text->setUseDesignMetrics(stretch.useDesignMetrics());
            text->setDocumentMargin(0);
            QTextCursor into(text.get());
            into.setBlockFormat(range.blockFormat());
            into.insertFragment(range.selection());
            range.removeSelectedText();
            m_cells.push_back(std::make_unique<Cell>(
                Cell{table, cell.row(), cell.column(), direction, std::move(text)}));
        });
}

void TurnedCells::fitRows(QTextDocument& stretch)
{
    std::vector<QTextTable*> tables;
    collectTables(*stretch.rootFrame(), tables);
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [&](QTextTable* t) {
                                    return !hasHeights(*t) &&
                                           std::none_of(
                                               m_cells.begin(), m_cells.end(),
                                               [&](const auto& c) { return c->table == t; });
                                }),
                 tables.end());
    if (tables.empty()) return;
    // Laid out as one page: a row's height is its own, not where a page breaks it.
    const QSizeF page = stretch.pageSize();
    stretch.setPageSize(QSizeF(page.width(), -1));
    for (QTextTable* table : tables) unfit(*table);
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        QTextTable& table = **it;
        cutExactRows(stretch, table);
        const std::vector<double> stated = statedHeights(table);
        std::vector<double> wanted = stated;
        const TableBoxes boxes(stretch, table);
        // A turned cell's lines run along its row: as long as the row states, less the cell's
        // insets, or else as long as the longest line of its turned cells (at most a page),
        // the row that tall.
        const auto insetOf = [&](const Cell& cell) {
            return verticalInset(boxes,
                                 table.cellAt(cell.row, cell.column).format().toTableCellFormat());
        };
        for (const auto& cell : m_cells) {
            if (cell->table != &table || stated[size_t(cell->row)] > 0) continue;
            const double inset = insetOf(*cell);
            cell->text->setTextWidth(page.height() > inset ? page.height() - inset : 1e4);
            const double length = std::ceil(cell->text->idealWidth()) + 1;
            wanted[size_t(cell->row)] = qMax(wanted[size_t(cell->row)], length + inset);
        }
        for (const auto& cell : m_cells)
            if (cell->table == &table)
                cell->text->setTextWidth(qMax(1.0, wanted[size_t(cell->row)] - insetOf(*cell)));
        padRows(stretch, table, wanted);
    }
    stretch.setPageSize(page);
}

void TurnedCells::paint(QPainter& painter, const QTextDocument& stretch, const QRectF& clip) const
{
    for (const auto& cell : m_cells) {
        const QTextTableCell c = cell->table->cellAt(cell->row, cell->column);
        if (!c.isValid()) continue;
        const TableBoxes boxes(stretch, *cell->table);
        const QRectF box = boxes.cellBox(c);
        if (!box.intersects(clip)) continue;
        const QTextTableCellFormat f = c.format().toTableCellFormat();
        using S = TableBoxes;
        // Along its lines the turned text runs the cell's whole height (verticalInset).
        const auto inset = [&](S::Side side) {
            const bool along = side == S::Top || side == S::Bottom;
            return (along ? 0 : boxes.padding(f, side)) + boxes.border(f, side);
        };
        const QRectF inner =
            box.adjusted(inset(S::Left), inset(S::Top), -inset(S::Right), -inset(S::Bottom));
        painter.save();
        painter.setClipRect(inner, Qt::IntersectClip);
        if (cell->direction == Upward) {
            painter.translate(inner.left(), inner.bottom());
            painter.rotate(-90);
        } else {
            painter.translate(inner.right(), inner.top());
            painter.rotate(90);
        }
        cell->text->documentLayout()->draw(&painter, QAbstractTextDocumentLayout::PaintContext());
        painter.restore();
    }
}

}  // namespace print
