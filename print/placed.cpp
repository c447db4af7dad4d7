#include "print/placed.h"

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
#include "print/tableaders.h"
#include "rtf/drawings.h"
#include "rtf/frames.h"
#include "rtf/lengths.h"
#include "rtf/rtf.h"

namespace print {

namespace {

using Frame = rtf::ParagraphFrame;

double pixels(int twips) { return twips * rtf::layoutDpi() / 1440.0; }

// A placed item's text, which finds its pictures in the stretch it came from.
class PlacedText : public QTextDocument {
public:
    explicit PlacedText(const QTextDocument& source) : m_source(source) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        const QVariant own = m_source.resource(type, name);
        return own.isValid() ? own : QTextDocument::loadResource(type, name);
    }

private:
    const QTextDocument& m_source;
};

// A text box's place, from the words of its shape's group: \shpleft ... \shpbottom and what
// they are measured from (\shpbxpage, \shpbxmargin, \shpbxcolumn; \shpbypage, \shpbymargin,
// \shpbypara), the column and the paragraph where the group says none.
Frame shapeFrame(const QByteArray& group)
{
    Frame frame;
    frame.positioned = true;
    frame.horizontal = Frame::Column;
    frame.vertical = Frame::Paragraph;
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
    }
    frame.width = qMax(0, right - frame.x);
    frame.height = qMax(0, bottom - frame.y);
    return frame;
}

// Leaves `block` in the flow without text and without height.
void flatten(QTextBlock block)
{
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QTextBlockFormat f;
    f.setLineHeight(0, QTextBlockFormat::FixedHeight);
    c.setBlockFormat(f);
    QTextCharFormat tiny;
    tiny.setFontPointSize(1);
    c.setBlockCharFormat(tiny);
}

}  // namespace

struct PlacedItems::Drawn {
    rtf::Drawing drawing;
    int anchor;
};

struct PlacedItems::Item {
    std::unique_ptr<PlacedText> text;
    Frame frame;
    int anchor = 0;     // of the stretch: the text after the item
    double border = 0;  // a text box's line, drawn around it at its full height
};

PlacedItems::PlacedItems() = default;
PlacedItems::~PlacedItems() = default;

void PlacedItems::takeFrom(QTextDocument& stretch)
{
    const auto take = [&](int from, int to, const Frame& frame, const QTextFrameFormat* box) {
        auto item = std::make_unique<Item>();
        item->text = std::make_unique<PlacedText>(stretch);
        item->text->setDefaultFont(stretch.defaultFont());
        item->text->setDocumentMargin(0);
        if (box) {
            QTextFrameFormat root = item->text->rootFrame()->frameFormat();
            root.setPadding(box->padding() + box->border());
            item->text->rootFrame()->setFrameFormat(root);
        }
        QTextCursor range(&stretch);
        range.setPosition(from);
        range.setPosition(to, QTextCursor::KeepAnchor);
        QTextCursor(item->text.get()).insertFragment(range.selection());
        // A fragment inside one paragraph brings no paragraph format: its tab stops, leaders and
        // indents are those of the paragraphs it came from.
        QTextBlock source = stretch.findBlock(from);
        for (QTextBlock b = item->text->begin(); b.isValid() && source.isValid();
             b = b.next(), source = source.next())
            QTextCursor(b).setBlockFormat(source.blockFormat());
        item->frame = frame;
        item->border = box ? box->border() : 0;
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
        take(b.position(), last.position() + last.length() - 1, frame, nullptr);
        QTextCursor rest(&stretch);
        rest.setPosition(b.position() + b.length() - 1);
        rest.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        rest.removeSelectedText();
        flatten(b);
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
        const Frame frame = shapeFrame(box.property(rtf::ShapeGroupProperty).toByteArray());
        take(child->firstPosition(), child->lastPosition(), frame, &box);
        QTextCursor inside(&stretch);
        inside.setPosition(child->firstPosition());
        inside.setPosition(child->lastPosition(), QTextCursor::KeepAnchor);
        inside.removeSelectedText();
        const QTextBlock inner = stretch.findBlock(child->firstPosition());
        flatten(inner);
        // The paragraph the box was anchored in, when nothing stood before the box in it.
        const QTextBlock before = inner.previous();
        if (before.isValid() && before.length() == 1 &&
            QTextCursor(before).currentFrame() == stretch.rootFrame())
            flatten(before);
        box.setBorder(0);
        box.setPadding(0);
        box.setMargin(0);
        box.setHeight(0);
        child->setFrameFormat(box);
        m_items.back()->anchor = child->lastPosition() + 1;
    }
}

void PlacedItems::paint(QPainter& painter, const QTextDocument& stretch, int page,
                        const PageGeometry& g) const
{
    const double pageHeight = stretch.pageSize().height();
    for (const auto& item : m_items) {
        const int at = qMin(item->anchor, stretch.characterCount() - 1);
        if (pageOf(stretch, at) != page) continue;
        const Frame& f = item->frame;
        const QRectF across = f.horizontal == Frame::Page     ? g.paper
                              : f.horizontal == Frame::Margin ? g.body
                                                              : g.column;
        const double width = f.width > 0 ? pixels(f.width) : g.column.width();
        item->text->setTextWidth(width);
        const double height =
            qMax(item->text->size().height(), f.height > 0 ? pixels(f.height) : 0.0);
        double x = across.left() + pixels(f.x);
        if (f.alignX == Frame::Centre) x = across.center().x() - width / 2;
        if (f.alignX == Frame::Right) x = across.right() - width;
        double top;
        if (f.vertical == Frame::Paragraph) {
            const QTextBlock block = stretch.findBlock(at);
            top = g.body.top() + stretch.documentLayout()->blockBoundingRect(block).top() -
                  (page - 1) * pageHeight;
        } else {
            top = (f.vertical == Frame::Page ? g.paper : g.body).top();
        }
        const QRectF down = f.vertical == Frame::Page ? g.paper : g.body;
        double y = top + pixels(f.y);
        if (f.alignY == Frame::Centre) y = down.center().y() - height / 2;
        if (f.alignY == Frame::Bottom) y = down.bottom() - height;
        painter.save();
        painter.translate(x, y);
        drawContentsWithLeaders(painter, *item->text);
        if (item->border > 0) {
            painter.setPen(QPen(Qt::black, item->border));
            painter.setBrush(Qt::NoBrush);
            const double half = item->border / 2;
            painter.drawRect(QRectF(half, half, width - item->border, height - item->border));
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
