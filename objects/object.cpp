/*
 * Makes Objects from files, from images or from scratch, and keeps their type, name, data and
 * presentation in step. File contents come in through readFile, shared by objectFromFile and
 * readSource, while setPicture encodes an image into data. The presentation is derived from the
 * other fields, so refreshPresentation has to run after they are set.
 */
#include "objects/object.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>

#include "objects/presentation.h"

namespace objects {
namespace {
// Embedded data lives in memory and twice over as hexadecimal in the file.
constexpr qint64 kMaxObjectBytes = qint64(256) << 20;

void fail(QString* error, const QString& text)
{
    if (error) *error = text;
}

std::optional<QByteArray> readFile(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        fail(error,
             QCoreApplication::translate("objects", "%1: is a folder, not a file").arg(path));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // Tested before readAll, so an oversized file is not loaded first; a file of exactly 268435456
    // bytes still passes.
    if (file.size() > kMaxObjectBytes) {
        fail(error, QCoreApplication::translate("objects",
                                                "%1: larger than 256 MB, too large for a document")
                        .arg(path));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error, so this test is what tells a broken read
    // from a short or empty file.
    if (file.error() != QFile::NoError) {
        fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return bytes;
}
}  // namespace

QMimeType Object::type() const
{
    QMimeDatabase db;
    QMimeType t = db.mimeTypeForName(mimeType);
    return t.isValid() ? t : db.mimeTypeForName(QStringLiteral("application/octet-stream"));
}

QString Object::typeName() const
{
    const QMimeType t = QMimeDatabase().mimeTypeForName(mimeType);
    if (t.isValid() && !t.comment().isEmpty()) return t.comment();
    return mimeType.isEmpty() ? QCoreApplication::translate("objects", "File") : mimeType;
}

bool Object::isPicture() const
{
    if (!mimeType.startsWith(QLatin1String("image/")) || data.isEmpty()) return false;
    QBuffer buffer;
    buffer.setData(data);
    return QImageReader(&buffer).canRead();
}

QSize Object::shownSize() const
{
    // Without a presentation the size starts from 32 by 32. The division drops fractions: 320 by
    // 240 at 50 percent gives 160 by 120, while 32 at 1 percent gives 0, which qMax raises to 1.
    const QSize own = presentation.isNull() ? QSize(32, 32) : presentation.size();
    const int s = qBound(kMinScale, scale, kMaxScale);
    return QSize(qMax(1, own.width() * s / 100), qMax(1, own.height() * s / 100));
}

std::optional<Object> objectFromFile(const QString& path, bool link, Display display,
                                     QString* error)
{
    const std::optional<QByteArray> bytes = readFile(path, error);
    if (!bytes) return std::nullopt;
    const QFileInfo info(path);
    Object o;
    o.linked = link;
    o.mimeType = QMimeDatabase().mimeTypeForFileNameAndData(path, *bytes).name();
    o.name = info.fileName();
    o.data = *bytes;
    // An absolute path keeps the link independent of the program's current folder.
    if (link) o.source = info.absoluteFilePath();
    o.display = display;
    refreshPresentation(o);
    return o;
}

bool readSource(Object& object, QString* error)
{
    const std::optional<QByteArray> bytes = readFile(object.source, error);
    if (!bytes) return false;
    // Fields are assigned only after the whole file was read, which lets breakLink fall back on
    // the old data. The presentation is not redrawn here.
    object.data = *bytes;
    object.mimeType = QMimeDatabase().mimeTypeForFileNameAndData(object.source, *bytes).name();
    object.name = QFileInfo(object.source).fileName();
    return true;
}

QString newKindName(NewKind kind)
{
    switch (kind) {
    case NewKind::Image: return QCoreApplication::translate("objects", "Picture");
    case NewKind::Note: return QCoreApplication::translate("objects", "Text Note");
    case NewKind::QnDocument: return QCoreApplication::translate("objects", "qn Document");
    }
    return {};
}

Object newObject(NewKind kind, QSize imageSize)
{
    switch (kind) {
    case NewKind::Image: {
        // Each side is brought into the range 1 to 16384 by itself: 0 by 20000 becomes 1 by 16384.
        // QImage leaves new pixels uninitialized, hence the fill.
        QImage image(imageSize.expandedTo(QSize(1, 1)).boundedTo(QSize(16384, 16384)),
                     QImage::Format_ARGB32);
        image.fill(Qt::white);
        return pictureObject(image);
    }
    case NewKind::Note: {
        Object o;
        o.mimeType = QStringLiteral("text/plain");
        o.name = QStringLiteral("Note.txt");
        o.display = Display::Icon;
        refreshPresentation(o);
        return o;
    }
    case NewKind::QnDocument: {
        Object o;
        o.mimeType = QStringLiteral("application/rtf");
        o.name = QStringLiteral("Document.rtf");
        o.data = QByteArrayLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\par}");
        o.display = Display::Icon;
        refreshPresentation(o);
        return o;
    }
    }
    return {};
}

Object pictureObject(const QImage& image, const QString& name)
{
    Object o;
    o.name = name;
    // The type must be set before setPicture, which picks the format to write from it.
    o.mimeType = QStringLiteral("image/png");
    setPicture(o, image);
    return o;
}

void setPicture(Object& object, const QImage& image)
{
    const QMimeType type = object.type();
    // The type's preferred suffix serves as Qt's format name, such as jpg for image/jpeg. If Qt
    // cannot write that format, or the object is no image, PNG takes over: where there is no GIF
    // writer, a.b.gif becomes a.b.png, because completeBaseName drops only the last suffix.
    QByteArray format = type.preferredSuffix().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format) ||
        !object.mimeType.startsWith(QLatin1String("image/"))) {
        format = "png";
        if (object.mimeType != QLatin1String("image/png")) {
            object.mimeType = QStringLiteral("image/png");
            const QString base = QFileInfo(object.name).completeBaseName();
            object.name =
                (base.isEmpty() ? QCoreApplication::translate("objects", "Picture") : base) +
                QStringLiteral(".png");
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {  // the format refused this image: PNG takes any
        // The failed attempt may have left bytes in the buffer and moved its position, so both are
        // reset before the PNG is written.
        buffer.buffer().clear();
        buffer.seek(0);
        image.save(&buffer, "PNG");
        object.mimeType = QStringLiteral("image/png");
    }
    object.data = buffer.data();
    refreshPresentation(object);
}

void refreshPresentation(Object& object)
{
    // encodeObject saves no data for a link, so drawing a freshly loaded one would discard the
    // picture it still has. An embedded object with empty data, such as a new note, is drawn all
    // the same.
    if (object.linked && object.data.isEmpty() && !object.presentation.isNull()) return;
    object.presentation = drawPresentation(object);
}

}  // namespace objects
