#include "print/printdocument.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include "print/pagedecor.h"
#include "print/placed.h"
#include "print/rows.h"
#include "print/sourced.h"
#include "print/tableaders.h"
#include "print/wrap.h"
#include "rtf/columns.h"
#include "rtf/lengths.h"
#include "rtf/metafile.h"
#include "rtf/page.h"

namespace print {

namespace {

// A stretch holds at most this many of the document's top-level paragraphs and tables, or
// about this many characters. Qt's layout keeps positions in 26.6 fixed point, 2^25 pixels at
// most; a stretch stays far below, and one that does not is refused (kMaxStretchHeight).
constexpr int kStretchItems = 4000;
constexpr int kStretchCharacters = 400000;
constexpr double kMaxStretchHeight = 1 << 23;
constexpr int kShapedParagraph = 20000;  // characters: a longer paragraph keeps its shapes
// Twips: a header or footer starts no nearer the paper's edge (where most printers print).
constexpr int kBandEdge = 360;
constexpr double kEdge = 0.5;  // layout pixels: what lies this close to a page edge is on it
// Parts of a stretch's pages that text is kept clear of (print/wrap.h); each lays the stretch
// out again from where it is.
constexpr int kMaxKeptClear = 512;

// `pixels` in the fixed point of Qt's layout (1/64 pixel).
double fixedPoint(double pixels) { return std::round(pixels * 64) / 64; }

QString tr(const char* text) { return QCoreApplication::translate("print", text); }

QString cannotStart(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return tr("The printer \"%1\" could not be started.").arg(printer.printerName());
    // Without a printer Qt falls back to PDF output, which needs a file name.
    if (printer.outputFileName().isEmpty()) return tr("No printer is available.");
    return tr("The file \"%1\" could not be written.").arg(printer.outputFileName());
}

// A top-level paragraph or table of the document.
struct Item {
    int position;                 // of the block, or of the frame's start
    bool block;                   // a paragraph (stretches start only at paragraphs)
    bool section;                 // a paragraph that starts a section
    QSizeF sectionPage;           // twips: that section's paper; empty: the document's
    rtf::SectionColumns columns;  // that section's
};

// What a section's pages are: their paper (twips; empty: the printer's) and columns.
struct Shape {
    QSizeF paper;
    rtf::SectionColumns columns;

    friend bool operator==(const Shape&, const Shape&) = default;
};

std::vector<Item> topLevelItems(const QTextDocument& doc)
{
    std::vector<Item> items;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame())
            items.push_back({frame->firstPosition() - 1, false, false, {}, {}});
        else {
            const QTextBlockFormat f = it.currentBlock().blockFormat();
            const QVariant page = f.property(rtf::SectionPageSizeProperty);
            items.push_back({it.currentBlock().position(), true, page.isValid(), page.toSizeF(),
                             rtf::sectionColumns(f)});
        }
    }
    return items;
}

using Stretch = SourcedDocument;  // a copy of part of the document

// Qt frees a paragraph's shaped text after each use, and each page drawn, each line found by
// its x, shapes the whole paragraph again: a long one keeps it while it prints.
void keepLongShapes(QTextDocument& stretch)
{
    for (QTextBlock b = stretch.begin(); b.isValid(); b = b.next())
        if (b.length() > kShapedParagraph) b.layout()->setCacheEnabled(true);
}

// The document's characters from `from` to `to` (a paragraph's start, a paragraph's end),
// laid out as the screen lays out the document: no paint device, layout pixels.
std::unique_ptr<Stretch> copyStretch(const QTextDocument& doc, int from, int to)
{
    auto stretch = std::make_unique<Stretch>(doc);
    rtf::drawMetafilesAsVectors(*stretch);  // text in them stays text on paper
    stretch->setUndoRedoEnabled(false);
    // The document's root frame (its background), without the document's margin.
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setMargin(0);
    stretch->rootFrame()->setFrameFormat(root);
    insertPart(*stretch, doc, from, to);
    QTextCursor first(stretch.get());
    // The stretch starts a page: a break before its first paragraph would add a blank one.
    QTextBlockFormat f = first.blockFormat();
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
        f.setPageBreakPolicy(f.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        first.setBlockFormat(f);
    }
    keepLongShapes(*stretch);
    return stretch;
}

// Where the text of each top-level item of `stretch` starts and ends: a paragraph's first
// line's top and last line's bottom (its box includes spacing, which may reach past the page
// edge), a table's box.
std::vector<std::pair<double, double>> itemExtents(QTextDocument& stretch)
{
    std::vector<std::pair<double, double>> extents;
    QAbstractTextDocumentLayout* layout = stretch.documentLayout();
    for (auto it = stretch.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            if (wrapPiece(frame->frameFormat()) == WrapPiece::Float) continue;
            const QRectF r = layout->frameBoundingRect(frame);
            extents.emplace_back(r.top(), r.bottom());
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const WrapPiece piece = wrapPiece(block.blockFormat());
        if (piece == WrapPiece::Filler) continue;
        const QRectF r = layout->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        std::pair<double, double> extent{r.top(), r.bottom()};
        if (lines && lines->lineCount() > 0) {
            const QTextLine last = lines->lineAt(lines->lineCount() - 1);
            extent = {r.top() + lines->lineAt(0).y(), r.top() + last.y() + last.height()};
        }
        // The rest of a paragraph that text kept clear of a frame split is that paragraph's.
        if (piece == WrapPiece::Rest && !extents.empty())
            extents.back().second = extent.second;
        else
            extents.push_back(extent);
    }
    return extents;
}

// A column's place across the body, in layout pixels.
struct ColumnSpan {
    double left, width;
};

// Where the columns of a section stand across a body `bodyWidth` wide: of equal widths, the
// gap apart (and never narrower than a quarter of the body's share), or the widths and gaps
// the file gives, the gap and the equal width where it gives none, narrowed alike where they
// add up to more than the body.
std::vector<ColumnSpan> columnSpans(const rtf::SectionColumns& c, double bodyWidth)
{
    const int n = c.count;
    const double toLayout = rtf::layoutDpi() / double(kTwipsPerInch);
    const double gap = c.gap * toLayout;
    const double equal = fixedPoint(qMax(bodyWidth / (4 * n), (bodyWidth - (n - 1) * gap) / n));
    std::vector<ColumnSpan> spans;
    if (!c.ownWidths()) {
        const double between = qMax(0.0, (bodyWidth - n * equal) / qMax(1, n - 1));
        for (int i = 0; i < n; ++i) spans.push_back({i * (equal + between), equal});
        return spans;
    }
    std::vector<double> widths, gaps;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        widths.push_back(c.widthOf(i) > 0 ? c.widthOf(i) * toLayout : equal);
        gaps.push_back(i + 1 < n ? c.gapAfter(i) * toLayout : 0);
        total += widths.back() + gaps.back();
    }
    const double scale = total > bodyWidth ? bodyWidth / total : 1;
    double left = 0;
    for (int i = 0; i < n; ++i) {
        const double width = fixedPoint(qMax(1.0, widths[size_t(i)] * scale));
        spans.push_back({left, width});
        left += width + gaps[size_t(i)] * scale;
    }
    return spans;
}

// The document's count of pages and its sections', from a pass that lays out and counts.
struct PageTotals {
    int pages = 0;
    std::vector<int> sectionOfPage;  // the section of each page, from the first
    std::vector<int> sectionPages;   // by section index

    void add(int section)
    {
        ++pages;
        sectionOfPage.push_back(section);
        if (section >= int(sectionPages.size())) sectionPages.resize(section + 1);
        ++sectionPages[section];
    }
    int ofSection(int page) const  // page from 1
    {
        return page >= 1 && page <= pages ? sectionPages[sectionOfPage[page - 1]] : pages;
    }
};

// Draws pages on the printer, or, when counting, only counts them.
class PagePrinter {
public:
    enum Mode { Draw, Count };

    PagePrinter(QPrinter& printer, QPainter& painter, const PrintLayout& layout, Mode mode)
        : m_printer(printer),
          m_painter(painter),
          m_layout(layout),
          m_ownPaper(printer.pageLayout().fullRect(QPageLayout::Point).size()),
          m_counting(mode == Count)
    {
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            m_first = printer.fromPage();
            m_last = printer.toPage() > 0 ? printer.toPage() : INT_MAX;
        }
    }

    // The body of a page of `paper` (twips; empty: the printer's), in layout pixels. A header
    // taller than the top margin leaves (its band ends where the body starts, and starts no
    // nearer the paper's edge than kBandEdge) moves the body down, a footer likewise up.
    QSizeF usePaper(QSizeF paper)
    {
        m_columns = {};
        const QSizeF points = paper.isEmpty() ? m_ownPaper : paper / 20.0;
        const TwipsMargins& m = m_layout.margins;
        const double scale = rtf::layoutDpi() / 72.0;
        const double width = qMax(72.0, points.width() - (m.left() + m.right()) / 20.0) * scale;
        double height = qMax(72.0, points.height() - (m.top() + m.bottom()) / 20.0) * scale;
        const auto [header, footer] = m_decorations->tallestBands(width);
        const auto grow = [&](double band, int margin) {
            const double room = (margin - qMin(margin, kBandEdge)) / 20.0 * scale;
            return qMax(0.0, band - room);
        };
        m_shift = grow(header, m.top());
        height = qMax(72.0 * scale, height - m_shift - grow(footer, m.bottom()));
        // Qt's layout breaks pages at multiples of the height in its fixed point (1/64 pixel):
        // the same height here keeps each page's top where the layout has it, however far
        // down the stretch.
        m_body = {fixedPoint(width), fixedPoint(height)};
        m_paper = points * scale;
        m_spans = {{0, m_body.width()}};
        return m_body;
    }

    // The stretch's pages are columns: `columns` of them to a sheet, at `spans` across the
    // body (each column's left and width, layout pixels).
    void setColumns(const rtf::SectionColumns& columns, const std::vector<ColumnSpan>& spans)
    {
        m_columns = columns;
        m_spans = spans;
    }

    // Where the paper, the body and the column of page `page` (from 1) of the stretch are, in
    // the coordinates a sheet is drawn in.
    PageGeometry geometryOf(int page) const
    {
        const ColumnSpan& column = m_spans[size_t(page - 1) % m_spans.size()];
        const double toLayout = rtf::layoutDpi() / double(kTwipsPerInch);
        const TwipsMargins& m = m_layout.margins;
        return {QRectF(QPointF(-m.left() * toLayout, -m.top() * toLayout - m_shift), m_paper),
                QRectF(QPointF(0, 0), m_body),
                QRectF(column.left, 0, column.width, m_body.height())};
    }

    // Draws sheet `sheet` (1-based) of `stretch`, if the page range takes it: its pages
    // side by side as columns.
    bool print(QTextDocument& stretch, int sheet)
    {
        ++m_number;
        const int n = m_columns.count;
        const int first = (sheet - 1) * n + 1;  // the stretch's page in the first column
        if (m_counting) {
            m_counted.add(m_decorations->sectionOf(first));
            return true;
        }
        if (m_number < m_first || m_number > m_last) return true;
        if (m_printed > 0 || m_pendingPaper) {
            if (m_pendingPaper) applyPaper();
            if (m_printed > 0 && !m_printer.newPage()) return false;
        }
        ++m_printed;
        const QSizeF body = m_body;
        const double toDeviceX = m_printer.logicalDpiX() / rtf::layoutDpi();
        const double toDeviceY = m_printer.logicalDpiY() / rtf::layoutDpi();
        const TwipsMargins& m = m_layout.margins;
        m_painter.save();
        m_painter.translate(m.left() * m_printer.logicalDpiX() / double(kTwipsPerInch),
                            m.top() * m_printer.logicalDpiY() / double(kTwipsPerInch));
        m_painter.scale(toDeviceX, toDeviceY);
        m_painter.translate(0, m_shift);
        const double toLayout = rtf::layoutDpi() / double(kTwipsPerInch);
        const double height = stretch.pageSize().height();
        const int pageCount = qMax(1, stretch.pageCount());
        for (int column = 0; column < n && first + column <= pageCount; ++column) {
            const int page = first + column;
            const PageGeometry geometry = geometryOf(page);
            const double x = geometry.column.left(), width = geometry.column.width();
            const QRectF view(0, (page - 1) * height, width, height);
            m_painter.save();
            m_painter.translate(x, -view.top());
            // What the file puts left or right of the text, or above it on a stretch's first
            // page (a table at a negative indent, a cell's border on the margin), prints as far
            // as the paper goes; above a later page is the page before's. Between columns, half
            // the gap is each one's.
            const double left = column == 0 ? m.left() * toLayout : gapBefore(column) / 2;
            const double right = column == n - 1 ? body.width() - x - width + m.right() * toLayout
                                                 : gapBefore(column + 1) / 2;
            const QRectF paper =
                view.adjusted(-left, page == 1 ? -m.top() * toLayout - m_shift : 0, right, 0);
            m_painter.setClipRect(paper);
            // Lines just outside the page are drawn by the layout when they touch it (the last
            // line of the page before ends where this page begins; a line moved to the next
            // page may start a sliver above its edge). The painter's clip would hide them, but
            // their text would still be in the output: the layout is told to leave them out.
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip =
                QRectF(paper.left(), view.top() + kEdge, paper.width(), view.height() - 3 * kEdge);
            stretch.documentLayout()->draw(&m_painter, context);
            drawTabLeaders(m_painter, stretch, context);
            if (m_turned) m_turned->paint(m_painter, stretch, context.clip);
            m_painter.setClipping(false);
            m_painter.translate(0, view.top());
            m_decorations->paintNotes(m_painter, page, QRectF(0, 0, width, height));
            m_painter.restore();
            if (m_placed && !m_placed->isEmpty())
                m_placed->paint(m_painter, stretch, page, geometry);
            if (column > 0 && m_columns.lines) {
                const double between = x - gapBefore(column) / 2;
                m_painter.setPen(QPen(Qt::black, 0));
                m_painter.drawLine(QPointF(between, 0), QPointF(between, height));
            }
        }
        PageNumbers numbers{m_number, m_number - sheet + (pageCount + n - 1) / n, 0};
        if (m_totals && m_totals->pages >= m_number) {
            numbers.pages = m_totals->pages;
            numbers.sectionPages = m_totals->ofSection(m_number);
        }
        if (numbers.sectionPages == 0) numbers.sectionPages = numbers.pages;
        m_decorations->paintBands(m_painter, numbers, first, QRectF(QPointF(0, 0), body));
        m_painter.restore();
        return true;
    }

    // The paper for the pages from the next one on (twips; empty: the printer's own).
    void setPaper(QSizeF paper, const QPageLayout& printerOwn)
    {
        if (m_counting) return;
        QPageLayout next = printerOwn;
        next.setMode(QPageLayout::FullPageMode);  // our margins replace the printer's
        if (!paper.isEmpty()) {
            const bool landscape = paper.width() > paper.height();
            const QSizeF portrait = landscape ? paper.transposed() : paper;
            next.setPageSize(QPageSize(portrait / 20.0, QPageSize::Point), QMarginsF());
            next.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        }
        m_nextLayout = next;
        m_pendingPaper = true;
        if (m_printed == 0) applyPaper();
    }

    void setDecorations(PageDecorations* decorations) { m_decorations = decorations; }
    void setPlaced(const PlacedItems* placed) { m_placed = placed; }
    void setTurned(const TurnedCells* turned) { m_turned = turned; }
    int number() const { return m_number; }  // of the last sheet, printed or not
    // What the page fields of sheet `number` show; counts of 0 until a counting pass told.
    PageNumbers numbersOf(int number) const
    {
        if (!m_totals || number > m_totals->pages) return {number, 0, 0};
        return {number, m_totals->pages, m_totals->ofSection(number)};
    }
    // What a counting pass found, for the page fields of this one.
    void setTotals(const PageTotals* totals) { m_totals = totals; }
    const PageTotals& counted() const { return m_counted; }

private:
    // The gap between column `column` (from 1) and the one before it.
    double gapBefore(size_t column) const
    {
        const ColumnSpan& before = m_spans[column - 1];
        return qMax(0.0, m_spans[column].left - before.left - before.width);
    }

    void applyPaper()
    {
        m_printer.setPageLayout(m_nextLayout);
        m_pendingPaper = false;
    }

    QPrinter& m_printer;
    QPainter& m_painter;
    const PrintLayout& m_layout;
    const QSizeF m_ownPaper;  // points
    QPageLayout m_nextLayout;
    bool m_pendingPaper = false;
    int m_first = 1, m_last = INT_MAX;
    int m_number = 0, m_printed = 0;
    PageDecorations* m_decorations = nullptr;
    const PlacedItems* m_placed = nullptr;  // the stretch's
    const TurnedCells* m_turned = nullptr;  // the stretch's
    double m_shift = 0;  // layout pixels: how far a tall header moves the body down
    QSizeF m_body;       // layout pixels: the text area of a sheet
    QSizeF m_paper;      // layout pixels
    rtf::SectionColumns m_columns;
    std::vector<ColumnSpan> m_spans;  // of the columns, from the left
    const bool m_counting;
    PageTotals m_counted;
    const PageTotals* m_totals = nullptr;
};

// Keeps the text of each page out of what is placed on it where the file says, a page at a
// time from the first, as each page's text moves what comes after it. Past kMaxKeptClear
// parts the text flows on as it is.
void keepTextClear(QTextDocument& stretch, PlacedItems& placed, const PagePrinter& pages)
{
    if (!placed.wraps()) return;
    int parts = 0;
    for (int n = 1; n <= stretch.pageCount() && parts < kMaxKeptClear; ++n)
        parts += placed.wrapText(stretch, n, pages.geometryOf(n));
}

// Splits each paragraph that goes on from one page (or column) to the next where it does, the
// pages staying as they are. Qt's layout draws a paragraph's last line above a page along with
// the page: the painter's clip hides it, but its words would be in the output twice.
void splitAtPages(QTextDocument& stretch, PlacedItems& placed)
{
    const double height = stretch.pageSize().height();
    QAbstractTextDocumentLayout* layout = stretch.documentLayout();
    // Where the first line of a page is that a paragraph from the page before goes on to,
    // after `after`; -1 for none.
    const auto nextSplit = [&](int after) {
        for (QTextBlock block = stretch.findBlock(qMax(0, after)); block.isValid();
             block = block.next()) {
            // A list's paragraph goes on whole: its rest would be numbered again.
            if (QTextCursor(block).currentFrame() != stretch.rootFrame() || block.textList())
                continue;
            const double top = layout->blockBoundingRect(block).top();  // lays it out
            const QTextLayout* lines = block.layout();
            const auto pageOfLine = [&](int i) {
                return int((top + lines->lineAt(i).y() + kEdge) / height);
            };
            for (int i = 1; lines && i < lines->lineCount(); ++i) {
                const int at = block.position() + lines->lineAt(i).textStart();
                if (at > after && pageOfLine(i) != pageOfLine(i - 1)) return at;
            }
        }
        return -1;
    };
    const auto split = [&](int at) {
        const int before = stretch.characterCount();
        splitParagraph(stretch, at);
        placed.moved(at, stretch.characterCount() - before);
    };
    // Qt places a float again as it lays the text before it out again, not always where it
    // was: a stretch that keeps text clear of frames is left as it is.
    for (QTextFrame* child : stretch.rootFrame()->childFrames())
        if (wrapPiece(child->frameFormat()) == WrapPiece::Float) return;
    // Splits change no line: all of them from one layout, from the end so that the positions
    // before stay true, in one edit (in which a cursor does not lay the stretch out again up
    // to where it goes).
    std::vector<int> splits;
    for (int at = nextSplit(-1); at >= 0; at = nextSplit(at)) splits.push_back(at);
    QTextCursor edit(&stretch);
    edit.beginEditBlock();
    for (auto at = splits.rbegin(); at != splits.rend(); ++at) split(*at);
    edit.endEditBlock();
    if (!splits.empty()) keepLongShapes(stretch);
    justifyParts(stretch);
}

}  // namespace

bool printDocument(const QTextDocument& doc, QPrinter& printer, const TwipsMargins& margins,
                   QString* error)
{
    PrintLayout layout;
    layout.margins = margins;
    return printDocument(doc, printer, layout, error);
}

bool printDocument(const QTextDocument& doc, QPrinter& printer, const PrintLayout& layout,
                   QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    const std::vector<Item> items = topLevelItems(doc);
    const QSizeF documentPaper = layout.documentPaper ? rtf::documentPageSize(doc) : QSizeF();
    const QPageLayout printerOwn = printer.pageLayout();
    const bool fullPage = printer.fullPage();
    auto restore = [&] {
        printer.setFullPage(fullPage);
        printer.setPageLayout(printerOwn);
    };

    // Each item's paper and columns: its section's.
    std::vector<Shape> shapes(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const QSizeF own = layout.documentPaper ? items[i].sectionPage : QSizeF();
        if (items[i].section)
            shapes[i] = {own.isEmpty() ? documentPaper : own, items[i].columns};
        else
            shapes[i] = i > 0 ? shapes[i - 1] : Shape{documentPaper, items[i].columns};
    }
    const Shape firstShape = items.empty() ? Shape{documentPaper, {}} : shapes[0];
    QString reason = tr("The document could not be printed.");

    // Lays the document out a stretch at a time and gives each page to `pages`.
    const auto run = [&](PagePrinter& pages, PageDecorations& decorations) {
        pages.setDecorations(&decorations);
        Shape shape = firstShape;
        int section = 0;
        bool ok = true;
        size_t start = 0;
        while (ok && start < items.size()) {
            // The stretch: up to the next section with paper or columns of its own, within the
            // bounds.
            size_t end = start + 1;
            const int limit = items[start].position + kStretchCharacters;
            while (end < items.size() && end - start < size_t(kStretchItems) &&
                   items[end].position < limit && !(items[end].block && shapes[end] != shape))
                ++end;
            while (end < items.size() && !items[end].block) ++end;  // end before a paragraph
            const bool sectionEnds = end == items.size() || shapes[end] != shape;
            const int to = end < items.size() ? items[end].position - 1 : doc.characterCount() - 1;

            std::unique_ptr<Stretch> stretch = copyStretch(doc, items[start].position, to);
            PlacedItems placed;
            placed.takeFrom(*stretch);
            pages.setPlaced(&placed);
            TurnedCells turned;
            turned.takeFrom(*stretch);
            pages.setTurned(&turned);
            // Each column is a page of the stretch's layout.
            const QSizeF body = pages.usePaper(shape.paper);
            const int columns = shape.columns.count;
            const std::vector<ColumnSpan> spans = columnSpans(shape.columns, body.width());
            pages.setColumns(shape.columns, spans);
            // Each column's text as wide as the narrowest: Qt lays every page out as wide.
            double width = spans.front().width;
            for (const ColumnSpan& span : spans) width = qMin(width, span.width);
            stretch->setPageSize({width, body.height()});
            turned.fitRows(*stretch);  // rows as tall as they state, in the column's width
            keepTextClear(*stretch, placed, pages);
            decorations.layOut(*stretch, end == items.size(), section);
            numberPageFields(*stretch, columns,
                             [&](int sheet) { return pages.numbersOf(pages.number() + sheet); });
            splitAtPages(*stretch, placed);
            // A stretch of nothing but placed items has no height, and still its page.
            const int count = qMax(1, stretch->pageCount());
            if (stretch->documentLayout()->documentSize().height() > kMaxStretchHeight) {
                reason = tr("The document could not be printed: a part of it is too long to "
                            "lay out on pages.");
                return false;
            }

            // Unless the section ends here, the next stretch starts with the last page that
            // one of this stretch's paragraphs starts cleanly, so that pages break as in one
            // layout; in columns, the first column of a sheet.
            int printUpTo = count;
            size_t next = end;
            if (!sectionEnds && count > 1) {
                const auto extents = itemExtents(*stretch);
                const double height = stretch->pageSize().height();
                for (size_t i = qMin(extents.size(), end - start) - 1; i > 0; --i) {
                    if (!items[start + i].block) continue;
                    const int page = int((extents[i].first + kEdge) / height);  // 0-based
                    if (page == 0) break;
                    if (page % columns != 0) continue;
                    const double pageTop = page * height;
                    if (extents[i - 1].second <= pageTop + kEdge) {
                        printUpTo = page;
                        next = start + i;
                        break;
                    }
                }
            }
            const int sheets = (printUpTo + columns - 1) / columns;

            for (int sheet = 1; sheet <= sheets && ok; ++sheet) ok = pages.print(*stretch, sheet);
            section = decorations.sectionOf(printUpTo + 1);  // where the next stretch starts
            start = next;
            if (ok && sectionEnds && start < items.size()) {
                shape = shapes[start];
                pages.setPaper(shape.paper, printerOwn);
            }
        }
        return ok;
    };

    // Our margins replace the printer's: draw in paper coordinates.
    printer.setFullPage(true);
    QPainter painter;
    PagePrinter pages(printer, painter, layout, PagePrinter::Draw);
    PagePrinter counter(printer, painter, layout, PagePrinter::Count);
    // Page counts are the whole document's: where a header or footer shows one, a first pass
    // lays the document out to count its pages.
    if (PageDecorations decorations(doc); decorations.countsPages() || countsPages(doc)) {
        if (!run(counter, decorations)) {
            restore();
            return fail(reason);
        }
        pages.setTotals(&counter.counted());
    }
    pages.setPaper(firstShape.paper, printerOwn);
    if (!painter.begin(&printer)) {
        restore();
        return fail(cannotStart(printer));
    }
    PageDecorations decorations(doc);
    bool ok = run(pages, decorations);
    ok = painter.end() && ok;
    restore();
    if (!ok) return fail(reason);
    return true;
}

}  // namespace print
