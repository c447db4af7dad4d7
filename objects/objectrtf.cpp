/*
 * Translates between table objects and RTF \object groups by supplying the callbacks that
 * rtf::read and rtf::write use. On reading, a group with our class name is decoded and added to
 * the table, and its format is inserted; any other group becomes an image that carries the
 * original group as a property. On writing, the id in a character's format leads back to the
 * table's object, which objectGroup() serialises. Both callbacks hold the table by reference or
 * pointer, so it must outlive the options.
 */
#include "objects/objectrtf.h"

#include <QBuffer>
#include <QTextDocument>
#include <QUrl>

#include "objects/objectcodec.h"
#include "objects/objecttable.h"
#include "rtf/picture.h"

namespace objects {
namespace {
QByteArray num(qint64 n) { return QByteArray::number(n); }

// Writes lines of at most 128 digits, each starting with a newline. 300 bytes make 600 digits:
// four full lines and one of 88. As 128 is even, no byte is split across lines.
void appendHex(QByteArray& out, const QByteArray& bytes)
{
    const QByteArray hex = bytes.toHex();
    out.reserve(out.size() + hex.size() + hex.size() / 128 + 2);
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out += '\n';
        out += QByteArrayView(hex).sliced(i, qMin<qsizetype>(128, hex.size() - i));
    }
}

QByteArray png(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// What the codec does by itself for a group it cannot interpret: show the \result picture (or
// a placeholder of the object's size) and keep the group so that writing gives it back.
void insertForeign(QTextCursor& cursor, const rtf::ObjectInfo& info)
{
    QTextDocument& doc = *cursor.document();
    QSizeF twips(info.widthTwips, info.heightTwips);
    QTextImageFormat f;
    if (!info.result.isNull()) {
        static int serial = 0;
        // The counter is shared by all documents, so each foreign picture has its own resource
        // name and cannot replace another's image.
        const QString name = QStringLiteral("qnforeign:%1").arg(++serial);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), info.result);
        f.setName(name);
        // A group without a usable size takes the picture's own pixel size. Both dimensions are
        // replaced together, even if only one was missing.
        if (twips.width() <= 0 || twips.height() <= 0)
            twips = QSizeF(info.result.size()) * rtf::twipsPerPixel();
        f.setWidth(twips.width() / rtf::twipsPerPixel());
        f.setHeight(twips.height() / rtf::twipsPerPixel());
    } else {
        // 480 twips are a third of an inch, as an inch has 1440.
        if (twips.width() <= 0 || twips.height() <= 0) twips = QSizeF(480, 480);
        f = rtf::placeholderFormat(twips, doc);
    }
    if (!info.group.isEmpty()) f.setProperty(rtf::ObjectGroupProperty, info.group);
    cursor.insertImage(f);
}
}  // namespace

QByteArray objectGroup(const Object& object)
{
    const QImage& picture = object.presentation;
    // Without a presentation the size still has to be written, so 32 by 32 pixels stand in and the
    // \result part is left out below.
    const QSize own = picture.isNull() ? QSize(32, 32) : picture.size();
    const QSize shown = object.shownSize();
    QByteArray out;
    out += object.linked ? "{\\object\\objlink" : "{\\object\\objemb";
    out += "{\\*\\objclass " + QByteArray(ObjectClassName) + "}";
    // \objw and \objh give the unscaled size and the scale follows separately, while \picwgoal and
    // \pichgoal below take shownSize().
    out += "\\objw" + num(qRound(own.width() * rtf::twipsPerPixel())) + "\\objh" +
           num(qRound(own.height() * rtf::twipsPerPixel()));
    if (object.scale != 100)
        out += "\\objscalex" + num(object.scale) + "\\objscaley" + num(object.scale);
    out += "{\\*\\objdata";
    appendHex(out, encodeObject(object));
    out += "}";
    if (!picture.isNull()) {
        out += "{\\result{\\pict\\pngblip\\picw" + num(own.width()) + "\\pich" + num(own.height()) +
               "\\picwgoal" + num(qRound(shown.width() * rtf::twipsPerPixel())) + "\\pichgoal" +
               num(qRound(shown.height() * rtf::twipsPerPixel()));
        appendHex(out, png(picture));
        out += "}}";
    }
    out += "}";
    return out;
}

rtf::ReadOptions readOptions(ObjectTable& table)
{
    rtf::ReadOptions options;
    options.objectHandler = [&table](QTextCursor& cursor, const rtf::ObjectInfo& info) {
        std::optional<Object> own;
        if (info.className == ObjectClassName) own = decodeObject(info.data);
        // The container's own linked flag must agree with the keyword of the group. A mismatch is
        // handled like damaged data.
        if (!own || own->linked != info.linked) {
            // Not ours, or damaged: kept as it came, so that saving loses nothing.
            insertForeign(cursor, info);
            return;
        }
        own->presentation = info.result;  // the saved one; drawn anew when missing
        // add() has to run first: it assigns the id and registers the image resource that format()
        // then names.
        cursor.insertImage(table.format(table.add(std::move(*own))));
    };
    return options;
}

rtf::WriteOptions writeOptions(const ObjectTable* table)
{
    rtf::WriteOptions options;
    if (!table) return options;
    // The empty result covers images without an object id and ids the table does not know.
    options.objectWriter = [table](const QTextCharFormat& f) -> QByteArray {
        if (!f.hasProperty(ObjectIdProperty)) return {};
        const Object* o = table->object(f.intProperty(ObjectIdProperty));
        return o ? objectGroup(*o) : QByteArray();
    };
    return options;
}

bool readDocument(const QByteArray& bytes, QTextDocument& doc, QString* error)
{
    ObjectTable* table = ObjectTable::of(&doc);
    // Cleared before reading because the handler adds objects while the text is being built;
    // clearing afterwards would discard them.
    table->clear();
    return rtf::read(bytes, doc, readOptions(*table), error);
}

QByteArray writeDocument(const QTextDocument& doc)
{
    // find() rather than of(): writing a document without objects must not create a table in it.
    return rtf::write(doc, writeOptions(ObjectTable::find(&doc)));
}

}  // namespace objects
