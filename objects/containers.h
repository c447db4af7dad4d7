// What the two containers office files are built on hold, read from the bytes alone: the entries
// of a zip archive (OpenDocument, Office Open XML) and the streams and storages of an OLE
// compound file (Word, Excel and PowerPoint before 2007). Only as much is read as telling the
// document's kind needs; every offset and length comes from the file and is checked against it.
#pragma once

#include <memory>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

class QuaZip;

namespace objects {

// A zip archive: its entries' names, and entries read whole up to a limit.
class ZipContents {
public:
    ZipContents();
    ~ZipContents();
    // False when `device` (open for reading, seekable) holds no zip archive that can be read.
    bool open(QIODevice* device);
    const QStringList& names() const { return m_names; }
    bool has(const QString& name) const { return m_names.contains(name); }
    // The first `limit` bytes of entry `name`, uncompressed; empty when it cannot be read.
    QByteArray read(const QString& name, qint64 limit) const;

private:
    std::unique_ptr<QuaZip> m_zip;
    QStringList m_names;
};

// An OLE compound file: the names of its streams and storages, and the start of a stream.
class OleContents {
public:
    static bool isOle(const QByteArray& start);  // the signature
    // False when `bytes` hold no compound file whose directory can be read.
    bool open(const QByteArray& bytes);
    const QStringList& names() const { return m_names; }
    bool has(const QString& name) const { return m_names.contains(name); }
    // The first `count` bytes of stream `name`; empty when it has fewer or cannot be read.
    QByteArray streamStart(const QString& name, qint64 count) const;
    // The size stream `name` says it has, at most the file's own; 0 for none.
    qint64 streamSize(const QString& name) const;

private:
    struct Entry {
        QString name;
        int type = 0;  // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };
    bool sector(quint32 number, QByteArray* out) const;
    bool chain(quint32 start, QList<quint32>* sectors) const;
    QByteArray readChain(quint32 start, qint64 count, bool mini) const;
    // The steps of open(): false when the file cannot be read.
    bool readFat();
    bool readDirectory(quint32 first);
    void readMiniFat(quint32 first);

    QByteArray m_bytes;
    int m_sectorSize = 512;
    int m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat, m_miniFat;
    QList<Entry> m_entries;
    QStringList m_names;
};

}  // namespace objects
