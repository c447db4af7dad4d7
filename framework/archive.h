// The bytes a document is stored into or loaded from. The document fills it (storing) or reads
// it (loading); the framework does the file input and output around it.
#pragma once

#include <QByteArray>
#include <QString>

namespace fw {

class Archive {
public:
    enum Mode { Load, Store };
    Archive(Mode mode, const QString& path, QByteArray bytes = {})
        : m_mode(mode), m_path(path), m_bytes(std::move(bytes))
    {}

    bool isStoring() const { return m_mode == Store; }
    const QString& path() const { return m_path; }  // the file being read or written

    const QByteArray& bytes() const { return m_bytes; }  // loading: the whole file
    void write(const QByteArray& bytes) { m_bytes += bytes; }

    // A serializer that cannot do its work says why; the open or save then fails with it.
    void setError(const QString& reason) { m_error = reason; }
    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }

private:
    Mode m_mode;
    QString m_path;
    QByteArray m_bytes;
    QString m_error;
};

}  // namespace fw
