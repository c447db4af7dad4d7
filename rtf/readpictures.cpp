// The reader's words for pictures and objects, and the pictures and objects they put in the
// document.
#include <QTextDocument>

#include "rtf/reader.h"

namespace rtf {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Picture types and sizes, and the properties of objects.
bool Reader::pictureOrObjectWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::PngBlip:
    case Kw::JpegBlip:
    case Kw::Wmetafile:
    case Kw::EmfBlip:
    case Kw::Dibitmap:
    case Kw::Wbitmap:
    case Kw::MacPict:
    case Kw::PmMetafile:
        if (s.dest == Dest::Pict) {
            m_pictures.pict.type = w.word.toByteArray();
            if (w.hasParam) m_pictures.pict.type += QByteArray::number(w.param);
        }
        return true;
    case Kw::Picw: m_pictures.pict.picw = qBound(0, w.param, 1 << 24); return true;
    case Kw::Pich: m_pictures.pict.pich = qBound(0, w.param, 1 << 24); return true;
    case Kw::Picwgoal: m_pictures.pict.goalw = qBound(0, w.param, 1 << 24); return true;
    case Kw::Pichgoal: m_pictures.pict.goalh = qBound(0, w.param, 1 << 24); return true;
    case Kw::Picscalex: m_pictures.pict.scalex = w.param; return true;
    case Kw::Picscaley: m_pictures.pict.scaley = w.param; return true;
    case Kw::ObjLink:
        if (s.dest == Dest::Object && m_pictures.object) m_pictures.object->info.linked = true;
        return true;
    case Kw::ObjW:
        if (m_pictures.object) m_pictures.object->info.widthTwips = qBound(0, w.param, 1 << 24);
        return true;
    case Kw::ObjH:
        if (m_pictures.object) m_pictures.object->info.heightTwips = qBound(0, w.param, 1 << 24);
        return true;
    default: return pictureOrObjectDestination(w);
    }
    return true;
}

// Words that open a picture, an object or a part of an object, or a picture's alternative.
bool Reader::pictureOrObjectDestination(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::Pict:
        if (s.dest != Dest::Body && s.dest != Dest::ObjResult &&
            !(s.dest == Dest::ShapeValue && m_shapes.shape && m_shapes.shape->property == u"pib")) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::Pict;
        s.ownsPict = true;
        m_pictures.pict = PictureData{};
        m_pictures.hexTarget = &m_pictures.pict.bytes;
        m_pictures.hexNibble = -1;
        return true;
    case Kw::Object:
        if (s.dest != Dest::Body) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::Object;
        s.ownsObject = true;
        m_pictures.object.emplace();
        return true;
    case Kw::ObjClass: s.dest = s.dest == Dest::Object ? Dest::ObjClass : Dest::Skip; return true;
    case Kw::ObjData:
        if (s.dest != Dest::Object || !m_pictures.object) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::ObjData;
        m_pictures.hexTarget = &m_pictures.object->info.data;
        m_pictures.hexNibble = -1;
        return true;
    case Kw::Result: s.dest = s.dest == Dest::Object ? Dest::ObjResult : Dest::Skip; return true;
    case Kw::ShpPict:
        // Its picture is held until the \nonshppict after it, and the better one is shown.
        if (s.dest == Dest::Body && !s.pictAlternative) {
            s.pictAlternative = 1;
            s.ownsAlternative = true;
        }
        return true;
    case Kw::NonShpPict:
        if (s.dest == Dest::Body && !s.pictAlternative) {
            s.pictAlternative = 2;
            s.ownsAlternative = true;
            return true;
        }
        s.dest = Dest::Skip;
        return true;
    default: return false;
    }
}

void Reader::takeBinary(bool hasParam, int param)
{
    const QByteArrayView data = m_tok.takeBinary(hasParam ? param : 0);
    if (m_pictures.object)
        m_pictures.objectBinary.push_back(PictureState::BinaryRun{m_wordPos, m_tok.pos(), data});
    if (st().dest == Dest::Pict || st().dest == Dest::ObjData) {
        if (m_pictures.hexTarget) *m_pictures.hexTarget += data;
        m_pictures.hexNibble = -1;
    }
}

void PictureState::takeHex(QByteArrayView text)
{
    if (!hexTarget) return;
    for (char c : text) {
        const int v = hexDigit(c);
        if (v < 0) continue;
        if (hexNibble < 0) {
            hexNibble = v;
        } else {
            *hexTarget += char(hexNibble * 16 + v);
            hexNibble = -1;
        }
    }
}

void Reader::pictureGroupEnd(const State& closed)
{
    if (closed.ownsObject && m_pictures.object && !m_truncated) {
        // A cut-off group is not kept: written back, it would swallow what follows it.
        m_pictures.object->info.group = statingUc(keptGroup(closed.groupPos, m_tok.pos()), st().uc);
    }
    if (closed.ownsPict) insertPicture();
    if (closed.ownsObject) finishObject();
}

void Reader::insertPicture()
{
    m_pictures.hexTarget = nullptr;
    QTextDocument& doc = *m_cursor.document();
    // In an object a picture can only be its result (nothing else there reads one), wherever
    // the group around it stands: \result and \pict may even be words of the object's group.
    if (m_pictures.object) {
        PictureState::ObjectState& o = *m_pictures.object;
        o.result = pictureFormat(m_pictures.pict, doc, &o.info.result, &m_pictures.pixelBudget);
        return;
    }
    if (st().dest == Dest::ShapeValue && m_shapes.shape) {
        m_shapes.shape->picture =
            pictureFormat(m_pictures.pict, doc, nullptr, &m_pictures.pixelBudget);
        m_pictures.pict = PictureData{};
        return;
    }
    if (st().dest != Dest::Body || st().chr.hidden) return;
    if (st().pictAlternative) {
        m_pictures.alternatives[st().pictAlternative - 1] =
            pictureFormat(m_pictures.pict, doc, nullptr, &m_pictures.pixelBudget);
        m_pictures.pict = PictureData{};
        return;
    }
    beforeContent();
    QTextImageFormat f = pictureFormat(m_pictures.pict, doc, nullptr, &m_pictures.pixelBudget);
    const CharState& c = st().chr;
    if (c.href >= 0 && c.href < m_fields.hrefs.size()) {
        f.setAnchor(true);
        f.setAnchorHref(m_fields.hrefs[c.href]);
    }
    // A field's result picture (INCLUDEPICTURE's) stays in its field.
    if (c.field >= 0 && c.field < m_fields.instructions.size()) {
        f.setProperty(FieldInstructionProperty, m_fields.instructions[c.field]);
        f.setProperty(FieldNumberProperty, c.field);
    }
    fieldShown();
    m_builder.image(f);
    m_pictures.pict = PictureData{};
}

void Reader::finishObject()
{
    if (!m_pictures.object) return;
    PictureState::ObjectState o = std::move(*m_pictures.object);
    m_pictures.object.reset();
    m_pictures.objectBinary.clear();
    m_pictures.hexTarget = nullptr;
    o.info.className = o.className.trimmed().toUtf8();
    if (st().dest != Dest::Body) return;
    beforeContent();
    if (m_options.objectHandler) {
        m_options.objectHandler(m_builder.cursor(), o.info);
        return;
    }
    QTextImageFormat f = o.result;
    if (f.name().isEmpty()) {
        QSizeF twips(o.info.widthTwips, o.info.heightTwips);
        if (twips.width() <= 0 || twips.height() <= 0) twips = QSizeF(480, 480);
        f = placeholderFormat(twips, *m_cursor.document(), &o.info.result);
    }
    if (!o.info.group.isEmpty()) f.setProperty(ObjectGroupProperty, o.info.group);
    fieldShown();
    m_builder.image(f);
}

// A \shppict and the \nonshppict after it hold one picture twice: the first is shown unless
// only the second can be drawn.
void Reader::showAlternative()
{
    auto& [shape, other] = m_pictures.alternatives;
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
    if (m_pictures.alternatives[0] && !st().pictAlternative) showAlternative();
}

}  // namespace rtf
