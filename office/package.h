// A package: the zip that holds a DOCX's or ODT's parts. Reading one is where hostile files
// are met first, so every part is read through here: names that climb out ("../", absolute
// paths), more parts than limits::kMaxParts, and parts that inflate past their limits are
// refused with a reason, and nothing outside the zip's bytes is ever read.
#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QBuffer;
class QuaZip;

namespace office {

// True when `bytes` start as a zip file does ("PK\3\4").
bool isZip(const QByteArray& bytes);

class Package {
public:
    Package();
    ~Package();

    // Reads the zip's directory; false, with the reason in `error`, when it is no zip, holds
    // too many parts or names one that climbs out of the package.
    bool open(const QByteArray& bytes, QString* error);

    bool contains(const QString& name) const { return m_names.contains(name); }
    const QStringList& names() const { return m_names; }
    // The part `name`, inflated; false with a reason when it is missing, broken or too large.
    bool read(const QString& name, QByteArray* out, QString* error) const;
    // A part that may be missing: false, and `out` as it was, when `name` is empty or no part
    // of the package; false too when it is there but cannot be read, its reason then added to
    // `warnings` unless already among them. The readers go on without such a part (styles, a
    // theme, a header) or fail with that reason.
    bool readIfPresent(const QString& name, QByteArray* out, QStringList* warnings) const;

private:
    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QuaZip> m_zip;
    QStringList m_names;
    mutable qint64 m_readSoFar = 0;
};

// A part's name resolved against the folder of the part `base` refers from ("word/document.xml"
// and "media/a.png" give "word/media/a.png"); empty when it leaves the package (a "../" too
// many, an absolute path, a URL).
QString resolvePartName(const QString& base, const QString& target);

// Zips `parts` in order; a part whose name is in `stored` goes uncompressed (ODT's mimetype).
// False with a reason when the zip library fails.
bool writePackage(const QList<QPair<QString, QByteArray>>& parts, QByteArray* out, QString* error,
                  const QStringList& stored = {});

}  // namespace office
