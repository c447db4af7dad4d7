/*
 * Turns an Object into a byte array and back. encodeObject writes a header and then the fields in
 * a fixed order; decodeObject reads them in that same order and checks them before it sets the
 * options. The presentation is not among the bytes, so a decoded object has none.
 */
#include "objects/objectcodec.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>

namespace objects {
namespace {
constexpr quint32 kMagic = 0x514E4F42;  // "QNOB"
constexpr quint16 kVersion = 1;
// Pins how QDataStream lays out strings and byte arrays, so bytes written under one Qt release can
// be read under another.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
}  // namespace

QByteArray encodeObject(const Object& object)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // A link's data is written as an empty array, which keeps the field order the same for both
    // kinds of object.
    out << kMagic << kVersion << object.mimeType << object.name << quint8(object.linked ? 1 : 0)
        << (object.linked ? QByteArray() : object.data) << object.source
        << quint8(object.display == Display::Icon ? 1 : 0) << quint16(object.scale)
        << quint8(object.update == LinkUpdate::Manual ? 1 : 0);
    return bytes;
}

std::optional<Object> decodeObject(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const char* why) -> std::optional<Object> {
        if (error) *error = QCoreApplication::translate("objects", why);
        return std::nullopt;
    };
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return fail(QT_TRANSLATE_NOOP("objects", "not an object of qn"));
    // Tested before the other fields are read, since a newer version may lay them out differently.
    if (version > kVersion)
        return fail(QT_TRANSLATE_NOOP("objects", "object written by a newer version of qn"));
    Object o;
    quint8 linked = 0, display = 0, manual = 0;
    quint16 scale = 100;
    in >> o.mimeType >> o.name >> linked >> o.data >> o.source >> display >> scale >> manual;
    // One test covers the whole chain, because a stream that has failed keeps its error status
    // through later reads.
    if (in.status() != QDataStream::Ok)
        return fail(QT_TRANSLATE_NOOP("objects", "object data is truncated or damaged"));
    // The flags stay raw bytes until here, so a 2 is refused instead of counting as true.
    if (linked > 1 || display > 1 || manual > 1 || scale < kMinScale || scale > kMaxScale)
        return fail(QT_TRANSLATE_NOOP("objects", "object options out of range"));
    if (linked && o.source.isEmpty())
        return fail(QT_TRANSLATE_NOOP("objects", "linked object without a source"));
    o.linked = linked;
    o.display = display ? Display::Icon : Display::Content;
    o.scale = scale;
    o.update = manual ? LinkUpdate::Manual : LinkUpdate::Automatic;
    return o;
}

}  // namespace objects
