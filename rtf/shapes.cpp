// Shapes ({\shp ...}): kept whole and written back as read. A picture shape (its "pib"
// property) shows its picture at the anchor in the shape's size; a text box (\shptxt) shows
// its text in a framed box at the anchor (the text is the frame's, edited there and written
// back from it); other shapes show nothing but are kept.
#include <QTextDocument>
#include <QTextFrame>

#include "rtf/keywords.h"
#include "rtf/lengths.h"
#include "rtf/reader.h"

namespace rtf {

// A \shppict and the \nonshppict after it hold one picture twice: the first is shown unless
// only the second can be drawn.
void Reader::showAlternative()
{
    auto& [shape, other] = m_alternatives;
    const auto drawn = [](const std::optional<QTextImageFormat>& f) {
        return f && f->name() != QLatin1String("qn-placeholder:box");
    };
    std::optional<QTextImageFormat> shown = drawn(shape) || !other ? shape : other;
    if (!drawn(shown) && drawn(other)) shown = other;
    shape.reset();
    other.reset();
    if (!shown) return;
    beforeContent();
    m_builder.image(*shown);
}

// A \shppict's picture waits for a \nonshppict that may follow; the end of the cell it stands
// in ends the wait, so that the picture stays in that cell.
void Reader::showHeldPicture()
{
    if (m_alternatives[0] && !st().pictAlternative) showAlternative();
}

bool Reader::shapeWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::Shp:
        if (s.dest != Dest::Body || m_shape || !m_wordOpensGroup) {
            if (s.dest != Dest::Body) s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::Shape;
        s.ownsShape = true;
        m_shape = ShapeState{};
        return true;
    case Kw::ShpInst: s.dest = s.dest == Dest::Shape ? Dest::Shape : Dest::Skip; return true;
    case Kw::ShpRslt:
        // What a reader without shapes shows instead; ours shows the shape.
        s.dest = Dest::Skip;
        return true;
    case Kw::ShpTxt:
        if (s.dest != Dest::Shape || !m_shape) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::Skip;  // read on its own when the shape ends
        s.ownsShapeText = true;
        return true;
    case Kw::Sn:
        if (s.dest != Dest::Shape) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::ShapeName;
        m_shape->property.clear();
        return true;
    case Kw::Sv:
        if (s.dest != Dest::Shape) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::ShapeValue;
        return true;
    case Kw::ShpLeft:
        if (m_shape) m_shape->left = w.param;
        return true;
    case Kw::ShpTop:
        if (m_shape) m_shape->top = w.param;
        return true;
    case Kw::ShpRight:
        if (m_shape) m_shape->right = w.param;
        return true;
    case Kw::ShpBottom:
        if (m_shape) m_shape->bottom = w.param;
        return true;
    default: return false;
    }
}

void Reader::finishShape(const State& closed)
{
    ShapeState shape = std::move(*m_shape);
    m_shape.reset();
    if (m_truncated || st().dest != Dest::Body) return;
    m_shapesKept = true;
    const QByteArray group = groupAsRead(closed);
    const double width =
        pixelsFromTwips(qBound(0, shape.right - shape.left, 4 * limits::kMaxTwips));
    const double height =
        pixelsFromTwips(qBound(0, shape.bottom - shape.top, 4 * limits::kMaxTwips));
    beforeContent();
    // A text box is read by a reader of its own; one inside another inside another ... stops
    // showing its text (it is kept all the same) before the call stack is at risk.
    static thread_local int boxDepth = 0;
    if (!shape.text.isEmpty() && boxDepth < limits::kMaxTextBoxDepth) {
        ++boxDepth;
        // A framed box as wide as the shape, its text read as a document of its own.
        QTextCursor& at = m_builder.cursor();
        QTextFrameFormat box;
        box.setBorder(1);
        box.setPadding(4);
        box.setMargin(2);
        if (width > 0) box.setWidth(width);
        // The group less its text, which is the frame's now and is written from it.
        // (The \uc the group may state goes before its text.)
        const qsizetype textAt =
            shape.textAt - closed.groupPos + group.size() - (m_tok.pos() - closed.groupPos);
        box.setProperty(ShapeGroupProperty,
                        group.first(textAt) + group.sliced(textAt + shape.text.size()));
        box.setProperty(ShapeTextOffsetProperty, int(textAt));
        QTextFrame* frame = at.insertFrame(box);
        QTextCursor inside = frame->firstCursorPosition();
        DocumentExtras tables;
        tables.codePage = m_documentCodePage;
        for (auto it = m_fonts.cbegin(); it != m_fonts.cend(); ++it)
            tables.fonts.insert(it.key(), KeptFont{it->name, it->codePage > 0 ? it->codePage : 0});
        tables.colors = QList<QColor>(m_colors.begin(), m_colors.end());
        ReadOptions plain;
        const QByteArray text =
            standaloneRtf(tables, groupContent(statingUc(shape.text, shape.textUc)));
        Reader(text, inside, plain).run(false);
        at.setPosition(frame->lastPosition() + 1);
        --boxDepth;
        return;
    }
    QTextImageFormat f = shape.picture;
    if (f.name().isEmpty()) {
        // Nothing we draw: the shape stays in the text, unseen, to be written back.
        f = placeholderFormat(QSizeF(1, 1), *m_cursor.document());
        f.setWidth(0);
        f.setHeight(0);
    } else if (width > 0 && height > 0) {
        f.setWidth(width);
        f.setHeight(height);
    }
    f.setProperty(ShapeGroupProperty, group);
    m_builder.image(f);
}

}  // namespace rtf
