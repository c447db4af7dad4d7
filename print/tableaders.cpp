#include "print/tableaders.h"

#include <cmath>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include "rtf/page.h"

namespace print {

namespace {

enum Leader { NoLeader, Dots, Hyphens, Underline, ThickLine, EqualSigns };

// The span of the layout's y that the top-level paragraph or table holding `block` takes:
// the cells of a table stand side by side, so a table counts whole. From the layout's own
// lines, never a hit test, which measures a long paragraph whole each time.
std::pair<double, double> itemSpan(const QTextDocument& doc, const QTextBlock& block)
{
    const QTextFrame* root = doc.rootFrame();
    const QTextFrame* frame = doc.frameAt(block.position());
    if (frame && frame != root) {
        while (frame->parentFrame() && frame->parentFrame() != root) frame = frame->parentFrame();
        const QRectF r = doc.documentLayout()->frameBoundingRect(const_cast<QTextFrame*>(frame));
        return {r.top(), r.bottom()};
    }
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) {
        const QRectF r = doc.documentLayout()->blockBoundingRect(block);
        return {r.top(), r.bottom()};
    }
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const double top = layout->position().y();
    return {top, top + last.y() + last.height()};
}

// The number of the first block whose item ends below `y` (`below`), or the last whose item
// starts above it; items follow each other down the page.
int blockAt(const QTextDocument& doc, double y, bool below)
{
    int lo = 0, hi = doc.blockCount();  // the answer is in [lo, hi)
    if (below) {
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (itemSpan(doc, doc.findBlockByNumber(mid)).second < y)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (itemSpan(doc, doc.findBlockByNumber(mid)).first <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

// `glyph` of `font` repeated between `left` and `right` on a grid of its advance that starts
// at `gridLeft`, on `baseline`.
void drawRepeated(QPainter& painter, QChar glyph, const QFont& font, bool designMetrics,
                  double gridLeft, double left, double right, double baseline)
{
    QTextLayout one(QString(glyph), font);
    QTextOption option;
    option.setUseDesignMetrics(designMetrics);
    one.setTextOption(option);
    one.beginLayout();
    one.createLine();
    one.endLayout();
    const QList<QGlyphRun> runs = one.glyphRuns();
    const double step = one.lineAt(0).naturalTextWidth();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1 || step <= 0) return;
    const double first = std::ceil((left - gridLeft) / step - 1e-6);
    const double past = std::floor((right - gridLeft) / step + 1e-6);
    const int count = int(past - first);
    if (count <= 0) return;
    QList<QPointF> positions;
    positions.reserve(count);
    for (int n = 0; n < count; ++n) positions.append({gridLeft + (first + n) * step, baseline});
    QGlyphRun run = runs[0];
    run.setGlyphIndexes(QList<quint32>(count, runs[0].glyphIndexes()[0]));
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, 0), run);
}

// A line under the gap where the font draws its underline; a thick line twice as heavy.
void drawLine(QPainter& painter, const QFont& font, bool thick, double left, double right,
              double baseline)
{
    const QFontMetricsF metrics(font);
    const double thickness = qMax(1.0, metrics.lineWidth()) * (thick ? 2 : 1);
    painter.fillRect(
        QRectF(left, baseline + metrics.underlinePos() - thickness / 2, right - left, thickness),
        painter.pen().color());
}

QColor leaderColour(const QTextCharFormat& format, int position,
                    const QAbstractTextDocumentLayout::PaintContext& context)
{
    QColor colour = format.foreground().style() != Qt::NoBrush
                        ? format.foreground().color()
                        : context.palette.color(QPalette::Text);
    for (const auto& selection : context.selections)
        if (position >= selection.cursor.selectionStart() &&
            position < selection.cursor.selectionEnd() &&
            selection.format.hasProperty(QTextFormat::ForegroundBrush))
            colour = selection.format.foreground().color();
    return colour;
}

void drawBlockLeaders(QPainter& painter, const QTextDocument& doc, const QTextBlock& block,
                      const QAbstractTextDocumentLayout::PaintContext& context)
{
    const QTextBlockFormat format = block.blockFormat();
    const QList<int> leaders = format.property(rtf::TabLeadersProperty).value<QList<int>>();
    const QTextLayout* layout = block.layout();
    if (leaders.isEmpty() || block.textDirection() == Qt::RightToLeft || !layout ||
        layout->lineCount() == 0)
        return;
    const QList<QTextOption::Tab> stops = format.tabPositions();
    // The layout's origin: the left edge of the paragraph's frame or cell, its top.
    const QPointF origin = doc.documentLayout()->blockBoundingRect(block).topLeft();
    const QRectF& clip = context.clip;
    // The characters of the lines in the clip (found by halving: lines go down the page).
    int firstLine = 0, lastLine = layout->lineCount() - 1;
    if (!clip.isNull()) {
        const auto lineTop = [&](int n) { return origin.y() + layout->lineAt(n).y(); };
        int lo = 0, hi = layout->lineCount();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const QTextLine line = layout->lineAt(mid);
            if (lineTop(mid) + line.height() < clip.top())
                lo = mid + 1;
            else
                hi = mid;
        }
        firstLine = lo;
        hi = layout->lineCount();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (lineTop(mid) <= clip.bottom())
                lo = mid + 1;
            else
                hi = mid;
        }
        lastLine = lo - 1;
        if (lastLine < firstLine) return;
    }
    const int from = block.position() + layout->lineAt(firstLine).textStart();
    const QTextLine end = layout->lineAt(lastLine);
    const int to = block.position() + end.textStart() + end.textLength();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() + fragment.length() <= from) continue;
        if (fragment.position() >= to) break;
        const qsizetype skip = qMax(0, from - fragment.position());
        const QString text = fragment.text().mid(skip, to - fragment.position() - skip);
        for (qsizetype i = text.indexOf(u'\t'); i >= 0; i = text.indexOf(u'\t', i + 1)) {
            const int at = fragment.position() + int(skip + i) - block.position();
            const QTextLine line = layout->lineForTextPosition(at);
            if (!line.isValid()) continue;
            const double top = origin.y() + line.y();
            if (!clip.isNull() && (top > clip.bottom() || top + line.height() < clip.top()))
                continue;
            const double start = line.cursorToX(at), end = line.cursorToX(at + 1);
            if (end - start < 1) continue;
            // Qt gives a tab the first stop past where it starts, measured from the start of
            // its line before the line is aligned: the stop, and its leader, is found alike.
            const double x = start - line.cursorToX(line.textStart());
            int stop = 0;
            while (stop < stops.size() && stops[stop].position <= x + 1e-3) ++stop;
            const int leader = stop < stops.size() ? leaders.value(stop) : NoLeader;
            if (leader == NoLeader || leader > EqualSigns) continue;

            double left = origin.x() + start, right = origin.x() + end;
            if (!clip.isNull()) {
                left = qMax(left, clip.left());
                right = qMin(right, clip.right());
                if (right <= left) continue;
            }
            const QTextCharFormat charFormat = fragment.charFormat();
            const QFont font = charFormat.font().resolve(doc.defaultFont());
            const double baseline = top + line.ascent();
            painter.setPen(leaderColour(charFormat, block.position() + at, context));
            switch (leader) {
            case Underline:
            case ThickLine:
                drawLine(painter, font, leader == ThickLine, left, right, baseline);
                break;
            default: {
                static const char16_t glyphs[] = {0, u'.', u'-', 0, 0, u'='};
                drawRepeated(painter, QChar(glyphs[leader]), font, doc.useDesignMetrics(),
                             origin.x(), left, right, baseline);
            }
            }
        }
    }
}

}  // namespace

void drawTabLeaders(QPainter& painter, const QTextDocument& doc,
                    const QAbstractTextDocumentLayout::PaintContext& context)
{
    int first = 0, last = doc.blockCount() - 1;
    if (!context.clip.isNull()) {
        first = blockAt(doc, context.clip.top(), true);
        last = blockAt(doc, context.clip.bottom(), false);
    }
    painter.save();
    for (QTextBlock block = doc.findBlockByNumber(first);
         block.isValid() && block.blockNumber() <= last; block = block.next())
        drawBlockLeaders(painter, doc, block, context);
    painter.restore();
}

void drawContentsWithLeaders(QPainter& painter, QTextDocument& doc)
{
    doc.drawContents(&painter);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, painter.pen().color());  // as drawContents does
    drawTabLeaders(painter, doc, context);
}

}  // namespace print
