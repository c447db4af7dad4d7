// Office files made in the test, as small as they can be: zip packages (OpenDocument, Office
// Open XML) and OLE compound files (Word, Excel, PowerPoint).
#pragma once

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace officefiles {

using Entries = QList<std::pair<QString, QByteArray>>;

// A zip archive of `entries`, stored uncompressed in order, as an OpenDocument package starts
// with its "mimetype".
inline QByteArray zipOf(const Entries& entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, bytes] : entries) {
        QuaZipFile file(&zip);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, 0, 0));
        file.write(bytes);
        file.close();
    }
    zip.close();
    return buffer.data();
}

inline QByteArray openDocument(const QByteArray& type, const Entries& more = {})
{
    return zipOf(Entries{{"mimetype", type}, {"content.xml", "<office:document-content/>"}} + more);
}

inline QByteArray officeOpenXml(const QByteArray& mainType, const Entries& more = {})
{
    const QByteArray types = "<Types><Override PartName=\"/word/document.xml\" ContentType=\""
                             "application/vnd.openxmlformats-officedocument." +
                             mainType + "\"/></Types>";
    return zipOf(Entries{{"[Content_Types].xml", types}, {"word/document.xml", "<w:document/>"}} +
                 more);
}

// An OLE compound file of `streams` (each at least 4096 bytes, so in regular sectors of 512)
// and empty `storages`, all children of the root in a chain of right siblings.
inline QByteArray oleOf(const Entries& streams, const QStringList& storages = {})
{
    constexpr quint32 kEnd = 0xFFFFFFFE, kNone = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    const int entries = 1 + int(streams.size()) + int(storages.size());
    const int directorySectors = (entries + 3) / 4;
    QList<quint32> fat{kFatSector};
    for (int i = 0; i < directorySectors; ++i)
        fat << (i + 1 < directorySectors ? quint32(fat.size() + 1) : kEnd);
    QByteArray body;
    QList<quint32> starts, sizes;
    for (const auto& [name, bytes] : streams) {
        QByteArray data = bytes.leftJustified(std::max<qsizetype>(bytes.size(), 4096), '\0');
        data = data.leftJustified((data.size() + 511) / 512 * 512, '\0');
        starts << quint32(fat.size());
        sizes << quint32(data.size());
        const int count = int(data.size() / 512);
        for (int i = 0; i < count; ++i) fat << (i + 1 < count ? quint32(fat.size() + 1) : kEnd);
        body += data;
    }
    EXPECT_LE(fat.size(), 128);
    while (fat.size() < 128) fat << kNone;

    auto put32 = [](QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    auto put16 = [](QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 24, 0x3E);
    put16(header, 26, 3);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, 1);  // one sector of the allocation table...
    put32(header, 48, 1);  // ...then the directory
    put32(header, 56, 4096);
    put32(header, 60, kEnd);
    put32(header, 68, kEnd);
    for (int i = 0; i < 109; ++i) put32(header, 76 + 4 * i, i == 0 ? 0 : kNone);

    QByteArray fatSector(512, '\0');
    for (int i = 0; i < 128; ++i) put32(fatSector, 4 * i, fat[i]);
    QByteArray directory(directorySectors * 512, '\0');
    auto entry = [&](int index, const QString& name, int type, quint32 start, quint32 size) {
        const int at = index * 128;
        for (int i = 0; i < name.size(); ++i) put16(directory, at + 2 * i, name[i].unicode());
        put16(directory, at + 64, quint16(2 * name.size() + 2));
        directory[at + 66] = char(type);
        directory[at + 67] = 1;  // black
        put32(directory, at + 68, kNone);
        put32(directory, at + 72, index + 1 < entries ? quint32(index + 1) : kNone);
        put32(directory, at + 76, index == 0 && entries > 1 ? 1 : kNone);
        put32(directory, at + 116, start);
        put32(directory, at + 120, size);
    };
    entry(0, "Root Entry", 5, kEnd, 0);
    int index = 1;
    for (int i = 0; i < streams.size(); ++i)
        entry(index++, streams[i].first, 2, starts[i], sizes[i]);
    for (const QString& storage : storages) entry(index++, storage, 1, 0, 0);
    return header + fatSector + directory + body;
}

// The start of a Word file: its mark and, in the flags, whether it is a template.
inline QByteArray wordHeader(bool isTemplate)
{
    QByteArray fib(32, '\0');
    qToLittleEndian<quint16>(0xA5EC, fib.data());
    qToLittleEndian<quint16>(0x00C1, fib.data() + 2);
    qToLittleEndian<quint16>(isTemplate ? 1 : 0, fib.data() + 10);
    return fib;
}

}  // namespace officefiles
