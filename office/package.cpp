/*
 * Unpacks zip packages into named parts in memory, and builds such packages. A Package must be
 * opened first: that keeps the bytes, lays a buffer and the zip reader over them, and records the
 * part names once their paths have passed. Reads look names up in that list, inflate in chunks and
 * add to one running total, which lasts until the next opening. After a failed opening the list is
 * empty, so reads report parts as missing.
 */
#include "office/package.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include "office/limits.h"

namespace office {
namespace {
QString tr(const char* text) { return QCoreApplication::translate("office", text); }

void fail(QString* error, const QString& reason)
{
    if (error) *error = reason;
}

// A name inside the package: no absolute path, no drive, no step above its root.
bool staysInside(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(u':'))
        return false;
    // Depth counts the folders below the root: "a/../b" goes 1, 0, 1 and passes, while "a/../../b"
    // falls to -1 and is refused.
    int depth = 0;
    for (const QString& step : name.split(QRegularExpression(QStringLiteral("[/\\\\]")))) {
        if (step == QLatin1String("..")) {
            if (--depth < 0) return false;
        } else if (!step.isEmpty() && step != QLatin1String(".")) {
            ++depth;
        }
    }
    return true;
}
}  // namespace

bool isZip(const QByteArray& bytes) { return bytes.startsWith("PK\x03\x04"); }

// Defined here, where QBuffer and QuaZip are complete types: the header only declares them, and
// unique_ptr needs the whole type to delete one.
Package::Package() = default;
Package::~Package() = default;

bool Package::open(const QByteArray& bytes, QString* error)
{
    // The zip points to the buffer and the buffer to m_bytes, so they go in that order before the
    // bytes are replaced.
    m_zip.reset();
    m_buffer.reset();
    m_bytes = bytes;
    m_names.clear();
    m_readSoFar = 0;
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_zip = std::make_unique<QuaZip>(m_buffer.get());
    QuaZip& zip = *m_zip;
    if (!isZip(bytes) || !zip.open(QuaZip::mdUnzip)) {
        m_zip.reset();
        fail(error, tr("it is not a zip package"));
        return false;
    }
    const int count = zip.getEntriesCount();
    if (count < 0 || count > limits::kMaxParts) {
        m_zip.reset();
        fail(error, tr("its package holds %1 parts, more than the %2 a document may have")
                        .arg(count)
                        .arg(limits::kMaxParts));
        return false;
    }
    m_names = zip.getFileNameList();
    for (const QString& name : m_names) {
        if (!staysInside(name)) {
            fail(error, tr("its package names a part outside itself (\"%1\")").arg(name));
            m_names.clear();
            m_zip.reset();
            return false;
        }
    }
    return true;
}

bool Package::read(const QString& name, QByteArray* out, QString* error) const
{
    out->clear();
    if (!m_names.contains(name)) {
        fail(error, tr("its part \"%1\" is missing").arg(name));
        return false;
    }
    if (!m_zip || !m_zip->setCurrentFile(name, QuaZip::csSensitive)) {
        fail(error, tr("its part \"%1\" cannot be read").arg(name));
        return false;
    }
    // A part may inflate to 1 MiB plus kMaxInflation times its compressed size, but not past
    // kMaxPartBytes; the 1 MiB leaves room for tiny parts that compress very well. The stated size
    // is cut to 2^40 first, so a huge one cannot turn negative as a qint64.
    QuaZipFileInfo64 info;
    m_zip->getCurrentFileInfo(&info);
    // The sizes in the directory are the file's word, not the truth: the limit is kept on what
    // inflates, whatever they say.
    const qint64 limit =
        qMin<qint64>(limits::kMaxPartBytes,
                     (1LL << 20) + qint64(qMin<quint64>(info.compressedSize, 1ULL << 40)) *
                                       limits::kMaxInflation);
    // This reads whichever entry setCurrentFile chose in the shared zip, so one read must end
    // before another begins, const or not.
    QuaZipFile file(m_zip.get());
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, tr("its part \"%1\" is broken").arg(name));
        return false;
    }
    char chunk[65536];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0) {
            fail(error, tr("its part \"%1\" is broken").arg(name));
            out->clear();
            return false;
        }
        if (n == 0) break;
        // Tested before the chunk is appended, so `out` never grows past the limit. The second
        // test adds what earlier successful reads gave; a part read twice counts twice.
        if (out->size() + n > limit || m_readSoFar + out->size() + n > limits::kMaxPackageBytes) {
            fail(error, tr("its part \"%1\" inflates past %2 MB, more than a document's part may")
                            .arg(name)
                            .arg(limit >> 20));
            out->clear();
            return false;
        }
        out->append(chunk, n);
    }
    // The checksum is compared on closing, so a damaged part may show itself only now, after all
    // its bytes have come.
    file.close();
    if (file.getZipError() != UNZ_OK) {
        fail(error, tr("its part \"%1\" is broken").arg(name));
        out->clear();
        return false;
    }
    m_readSoFar += out->size();
    return true;
}

bool Package::readIfPresent(const QString& name, QByteArray* out, QStringList* warnings) const
{
    // Returns before read(), which would clear `out`.
    if (name.isEmpty() || !contains(name)) return false;
    QString why;
    if (read(name, out, &why)) return true;
    if (warnings && !warnings->contains(why)) warnings->append(why);
    return false;
}

QString resolvePartName(const QString& base, const QString& target)
{
    if (target.isEmpty() || QUrl(target).scheme().size() > 1) return {};
    // Decoded before it is split, so "%2E%2E" counts as a step up. With base "word/document.xml",
    // "../media/a.png" starts from "word", drops it and gives "media/a.png"; a target starting
    // with "/" is taken from the package's root instead.
    QString path = QUrl::fromPercentEncoding(target.toUtf8());
    QStringList steps;
    if (!path.startsWith(u'/')) {
        steps = base.split(u'/');
        steps.removeLast();
    }
    for (const QString& step : path.split(u'/')) {
        if (step == QLatin1String("..")) {
            if (steps.isEmpty()) return {};
            steps.removeLast();
        } else if (!step.isEmpty() && step != QLatin1String(".")) {
            steps.append(step);
        }
    }
    return steps.join(u'/');
}

bool writePackage(const QList<QPair<QString, QByteArray>>& parts, QByteArray* out, QString* error,
                  const QStringList& stored)
{
    out->clear();
    QBuffer buffer(out);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) {
        fail(error, tr("the zip package cannot be made"));
        return false;
    }
    for (const auto& [name, bytes] : parts) {
        QuaZipFile file(&zip);
        const bool store = stored.contains(name);
        QuaZipNewInfo info(name);
        // One date for every part: the same document makes the same file.
        info.dateTime = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // Method and level 0 store the bytes as they are. A short write counts as a failure too;
        // `out` may then hold part of a package and is of use only after true.
        if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, store ? 0 : Z_DEFLATED,
                       store ? 0 : Z_DEFAULT_COMPRESSION) ||
            file.write(bytes) != bytes.size()) {
            fail(error, tr("the part \"%1\" cannot be zipped").arg(name));
            return false;
        }
        file.close();
        if (file.getZipError() != ZIP_OK) {
            fail(error, tr("the part \"%1\" cannot be zipped").arg(name));
            return false;
        }
    }
    // Closing writes the zip's directory, so it comes after the last part and its error must be
    // checked as well.
    zip.close();
    if (zip.getZipError() != ZIP_OK) {
        fail(error, tr("the zip package cannot be finished"));
        return false;
    }
    return true;
}

}  // namespace office
