#include "print/placed.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include "print/pagedecor.h"
#include "print/sourced.h"
#include "print/tableaders.h"
#include "print/wrap.h"
#include "rtf/drawings.h"
#include "rtf/frames.h"
#include "rtf/lengths.h"
#include "rtf/rtf.h"

namespace print {

namespace {

using Frame = rtf::ParagraphFrame;

constexpr int kLeastRoom = 1440;  // twips: text beside a placed item needs as much room

double pixels(int twips) { return rtf::pixelsFromTwips(twips); }

// Which side of a placed item the text takes: the wider one, or the one the shape names
// (\shpwrk1: only its left, 2: only its right).
enum class Side { Wider, Left, Right };

// A text box's place, from the words of its shape's group: \shpleft ... \shpbottom and what
// they are measured from (\shpbxpage, \shpbxmargin, \shpbxcolumn; \shpbypage, \shpbymargin,
// \shpbypara), the column and the paragraph where the group says none; how text flows around
// it (\shpwr 1 above and below, 2 around, 3 not at all, 4 tightly, 5 through: here over it;
// around where the group says none) and how far from it (its dxWrapDist and dyWrapDist
// properties, in EMU; by default an eighth of an inch beside it).
Frame shapeFrame(const QByteArray& group, Side* side)
{
    Frame frame;
    frame.positioned = true;
    frame.horizontal = Frame::Column;
    frame.vertical = Frame::Paragraph;
    frame.distanceX = 180;
    *side = Side::Wider;
    static const QRegularExpression distance(
        QStringLiteral(R"(\{\\sn\s*d([xy])WrapDist[A-Za-z]+\}\s*\{\\sv\s*(\d+)\})"));
    for (auto it = distance.globalMatch(QString::fromLatin1(group)); it.hasNext();) {
        const auto m = it.next();
        const int twips = int(qMin<qint64>(m.captured(2).toLongLong() / 635, 4 * 1440));
        (m.captured(1) == u"x" ? frame.distanceX : frame.distanceY) = twips;
    }
    static const QRegularExpression words(QStringLiteral(R"(\\(shp[a-z]+)(-?\d+)?)"));
    int right = 0, bottom = 0;
    bool seen[4] = {};
    for (auto it = words.globalMatch(QString::fromLatin1(group)); it.hasNext();) {
        const auto m = it.next();
        const QString word = m.captured(1);
        const int value = m.captured(2).toInt();
        const auto once = [&](int i, int& into) {
            if (!seen[i]) into = value;
            seen[i] = true;
        };
        if (word == u"shpleft")
            once(0, frame.x);
        else if (word == u"shptop")
            once(1, frame.y);
        else if (word == u"shpright")
            once(2, right);
        else if (word == u"shpbottom")
            once(3, bottom);
        else if (word == u"shpbxpage")
            frame.horizontal = Frame::Page;
        else if (word == u"shpbxmargin")
            frame.horizontal = Frame::Margin;
        else if (word == u"shpbxcolumn")
            frame.horizontal = Frame::Column;
        else if (word == u"shpbypage")
            frame.vertical = Frame::Page;
        else if (word == u"shpbymargin")
            frame.vertical = Frame::Margin;
        else if (word == u"shpbypara")
            frame.vertical = Frame::Paragraph;
        else if (word == u"shpwr")
            frame.wrap = value == 1                 ? Frame::TopAndBottom
                         : value == 4               ? Frame::Tight
                         : value == 3 || value == 5 ? Frame::Over
                                                    : Frame::Around;
        else if (word == u"shpwrk")
            *side = value == 1 ? Side::Left : value == 2 ? Side::Right : Side::Wider;
    }
    frame.width = qMax(0, right - frame.x);
    frame.height = qMax(0, bottom - frame.y);
    return frame;
}

}  // namespace

struct PlacedItems::Drawn {
    rtf::Drawing drawing;
    int anchor;
};

struct PlacedItems::Item {
    std::unique_ptr<SourcedDocument> text;
    Frame frame;
    int anchor = 0;     // of the stretch: the text after the item
    double border = 0;  // a text box's line, drawn around it at its full height
    Side side = Side::Wider;
    bool wrapped = false;  // the text is kept out of its place
    double pushed = 0;     // how far keeping it clear moved its paragraph down
};

PlacedItems::PlacedItems() = default;
PlacedItems::~PlacedItems() = default;

void PlacedItems::takeFrom(QTextDocument& stretch)
{
    const auto take = [&](int from, int to, const Frame& frame, const QTextFrameFormat* box,
                          Side side) {
        auto item = std::make_unique<Item>();
        item->text = std::make_unique<SourcedDocument>(stretch);
        if (box) {
            QTextFrameFormat root = item->text->rootFrame()->frameFormat();
            root.setPadding(box->padding() + box->border());
            item->text->rootFrame()->setFrameFormat(root);
        }
        insertPart(*item->text, stretch, from, to);  // its paragraphs with their formats
        item->frame = frame;
        item->border = box ? box->border() : 0;
        item->side = side;
        m_items.push_back(std::move(item));
    };
    // Paragraphs first, those of one frame together; they keep an empty line of no height.
    for (QTextBlock b = stretch.begin(); b.isValid(); b = b.next()) {
        const Frame frame = rtf::paragraphFrame(b.blockFormat());
        if (!frame.positioned || QTextCursor(b).currentFrame() != stretch.rootFrame()) continue;
        QTextBlock last = b;
        while (last.next().isValid() && rtf::paragraphFrame(last.next().blockFormat()) == frame &&
               QTextCursor(last.next()).currentFrame() == stretch.rootFrame())
            last = last.next();
        take(b.position(), last.position() + last.length() - 1, frame, nullptr, Side::Wider);
        QTextCursor rest(&stretch);
        rest.setPosition(b.position() + b.length() - 1);
        rest.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        rest.removeSelectedText();
        flattenBlock(stretch, b.position());
        m_items.back()->anchor = b.next().isValid() ? b.next().position() : b.position();
    }
    // Drawing objects, by the paragraph they come before.
    for (QTextBlock b = stretch.begin(); b.isValid(); b = b.next())
        for (const rtf::Drawing& d :
             b.blockFormat().property(rtf::DrawingsProperty).value<QList<rtf::Drawing>>())
            m_drawn.push_back({d, b.position()});
    // Text boxes: a frame of a shape's group, emptied and of no size.
    for (QTextFrame* child : stretch.rootFrame()->childFrames()) {
        QTextFrameFormat box = child->frameFormat();
        if (!box.hasProperty(rtf::ShapeGroupProperty)) continue;
        Side side;
        const Frame frame = shapeFrame(box.property(rtf::ShapeGroupProperty).toByteArray(), &side);
        take(child->firstPosition(), child->lastPosition(), frame, &box, side);
        QTextCursor inside(&stretch);
        inside.setPosition(child->firstPosition());
        inside.setPosition(child->lastPosition(), QTextCursor::KeepAnchor);
        inside.removeSelectedText();
        const QTextBlock inner = stretch.findBlock(child->firstPosition());
        flattenBlock(stretch, inner.position());
        // The paragraph the box was anchored in, when nothing stood before the box in it.
        const QTextBlock before = inner.previous();
        if (before.isValid() && before.length() == 1 &&
            QTextCursor(before).currentFrame() == stretch.rootFrame())
            flattenBlock(stretch, before.position());
        box.setBorder(0);
        box.setPadding(0);
        box.setMargin(0);
        box.setHeight(0);
        child->setFrameFormat(box);
        m_items.back()->anchor = child->lastPosition() + 1;
    }
}

QRectF PlacedItems::placeOf(const Item& item, const QTextDocument& stretch, int page,
                            const PageGeometry& g) const
{
    const double pageHeight = stretch.pageSize().height();
    const int at = qMin(item.anchor, stretch.characterCount() - 1);
    const Frame& f = item.frame;
    const QRectF across = f.horizontal == Frame::Page     ? g.paper
                          : f.horizontal == Frame::Margin ? g.body
                                                          : g.column;
    const double width = f.width > 0 ? pixels(f.width) : g.column.width();
    item.text->setTextWidth(width);
    const double height = qMax(item.text->size().height(), f.height > 0 ? pixels(f.height) : 0.0);
    double x = across.left() + pixels(f.x);
    if (f.alignX == Frame::Centre) x = across.center().x() - width / 2;
    if (f.alignX == Frame::Right) x = across.right() - width;
    double top;
    if (f.vertical == Frame::Paragraph) {
        const QTextBlock block = stretch.findBlock(at);
        top = g.body.top() + stretch.documentLayout()->blockBoundingRect(block).top() -
              item.pushed - (page - 1) * pageHeight;
    } else {
        top = (f.vertical == Frame::Page ? g.paper : g.body).top();
    }
    const QRectF down = f.vertical == Frame::Page ? g.paper : g.body;
    double y = top + pixels(f.y);
    if (f.alignY == Frame::Centre) y = down.center().y() - height / 2;
    if (f.alignY == Frame::Bottom) y = down.bottom() - height;
    return {x, y, width, height};
}

bool PlacedItems::wraps() const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const auto& item) { return item->frame.wrap != Frame::Over; });
}

int PlacedItems::wrapText(QTextDocument& stretch, int page, const PageGeometry& g)
{
    int parts = 0;
    const double pageHeight = stretch.pageSize().height();
    std::vector<Item*> order;
    for (const auto& item : m_items)
        if (!item->wrapped && item->frame.wrap != Frame::Over) order.push_back(item.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const Item* a, const Item* b) { return a->anchor < b->anchor; });
    for (Item* item : order) {
        if (pageOf(stretch, qMin(item->anchor, stretch.characterCount() - 1)) != page) continue;
        item->wrapped = true;
        const Frame& f = item->frame;
        // Where it prints, with the room it keeps from the text, in the stretch's own terms.
        const QRectF part =
            placeOf(*item, stretch, page, g)
                .adjusted(-pixels(f.distanceX), -pixels(f.distanceY), pixels(f.distanceX),
                          pixels(f.distanceY))
                .translated(-g.column.left(), (page - 1) * pageHeight - g.body.top());
        const double width = stretch.pageSize().width();
        if (part.right() <= 0 || part.left() >= width) continue;  // not over this column
        // Text beside it on one side only, and only where a few words fit.
        Clear clear = Clear::Across;
        if (f.wrap != Frame::TopAndBottom) {
            const bool right = item->side == Side::Right ||
                               (item->side == Side::Wider && width - part.right() >= part.left());
            if ((right ? width - part.right() : part.left()) >= pixels(kLeastRoom))
                clear = right ? Clear::ToLeft : Clear::ToRight;
        }
        // A paragraph it stands beside stays where it was before the text moved clear of it.
        const auto paragraphTop = [&] {
            const QTextBlock block =
                stretch.findBlock(qMin(item->anchor, stretch.characterCount() - 1));
            return stretch.documentLayout()->blockBoundingRect(block).top();
        };
        const double before = paragraphTop();
        const Added added = keepTextOut(stretch, page, part, clear);
        parts += added.kept;
        moved(added.position, added.length);
        item->pushed += paragraphTop() - before;
    }
    return parts;
}

void PlacedItems::moved(int position, int length)
{
    if (length == 0) return;
    for (const auto& item : m_items)
        if (item->anchor >= position) item->anchor += length;
    for (Drawn& drawn : m_drawn)
        if (drawn.anchor >= position) drawn.anchor += length;
}

void PlacedItems::paint(QPainter& painter, const QTextDocument& stretch, int page,
                        const PageGeometry& g) const
{
    const double pageHeight = stretch.pageSize().height();
    for (const auto& item : m_items) {
        if (pageOf(stretch, qMin(item->anchor, stretch.characterCount() - 1)) != page) continue;
        const QRectF place = placeOf(*item, stretch, page, g);
        painter.save();
        painter.translate(place.topLeft());
        drawContentsWithLeaders(painter, *item->text);
        if (item->border > 0) {
            painter.setPen(QPen(Qt::black, item->border));
            painter.setBrush(Qt::NoBrush);
            const double half = item->border / 2;
            painter.drawRect(
                QRectF(half, half, place.width() - item->border, place.height() - item->border));
        }
        painter.restore();
    }
    for (const Drawn& drawn : m_drawn) {
        if (pageOf(stretch, drawn.anchor) != page) continue;
        const rtf::Drawing& d = drawn.drawing;
        using D = rtf::Drawing;
        const double left = d.horizontal == D::Page     ? g.paper.left()
                            : d.horizontal == D::Margin ? g.body.left()
                                                        : g.column.left();
        double top = d.vertical == D::Page ? g.paper.top() : g.body.top();
        if (d.vertical == D::Paragraph)
            top +=
                stretch.documentLayout()->blockBoundingRect(stretch.findBlock(drawn.anchor)).top() -
                (page - 1) * pageHeight;
        const QRectF box(left + pixels(d.x), top + pixels(d.y), pixels(d.width), pixels(d.height));
        painter.save();
        painter.setPen(d.line.isValid() ? QPen(d.line, pixels(d.lineWidth)) : QPen(Qt::NoPen));
        painter.setBrush(d.fill.isValid() ? QBrush(d.fill) : QBrush(Qt::NoBrush));
        switch (d.kind) {
        case D::Line:
            painter.drawLine(d.reversed ? QLineF(box.bottomLeft(), box.topRight())
                                        : QLineF(box.topLeft(), box.bottomRight()));
            break;
        case D::Rectangle: painter.drawRect(box); break;
        case D::Ellipse: painter.drawEllipse(box); break;
        }
        painter.restore();
    }
}

}  // namespace print
