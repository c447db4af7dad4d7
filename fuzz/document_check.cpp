// The object allowlist's content checks on any bytes: the zip and OLE readers and the decision
// on top of them. The first byte picks the name the bytes would be saved under; the rest is the
// file. A file that starts with a record separator (0x1E) is a zip package made here of its
// parts ("name", 0x1F, bytes, each after a 0x1E), so that the fuzzer reaches the package rules
// without first having to find a zip.
//
// Nothing crashes or hangs; the readers keep to what they promise; and the answer is never
// "document" for a name or contents of a kind that never opens, told here from the rules, not
// from the check's own code.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include "fuzzcheck.h"
#include "objects/containers.h"
#include "objects/programcheck.h"

namespace {

// Names a file is saved under: documents of each kind the contents can show, and names that
// never open whatever the contents.
const struct {
    const char* name;
    bool refused;
} kNames[] = {
    {"memo.doc", false},  {"book.xls", false},  {"talk.ppt", false},  {"memo.docx", false},
    {"book.xlsx", false}, {"talk.pptx", false}, {"text.odt", false},  {"sheet.ods", false},
    {"note.txt", false},  {"photo.png", false}, {"paper.pdf", false}, {"letter.rtf", false},
    {"memo.dot", true},   {"memo.docm", true},  {"page.eps", true},   {"tunes.m3u", true},
    {"start.bat", true},  {"base.odb", true},   {"sheet.xlt", true},  {"noname", false},
};

void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// A zip of the parts, stored, in order.
QByteArray zipOfParts(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) return {};
    for (const QByteArray& part : bytes.split('\x1e')) {
        const qsizetype cut = part.indexOf('\x1f');
        const QString name = QString::fromLatin1(part.left(cut < 0 ? part.size() : cut));
        if (name.isEmpty()) continue;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, 0, 0)) break;
        if (cut >= 0) file.write(part.mid(cut + 1));
        file.close();
    }
    zip.close();
    return buffer.data();
}

// Why the contents never open, told from the rules; empty when they may.
QString refusedZip(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) return QStringLiteral("a zip that does not open");
    const QStringList names = zip.getFileNameList();
    const bool open = names.contains(QStringLiteral("mimetype"));
    const bool ooxml = !open && names.contains(QStringLiteral("[Content_Types].xml"));
    if (!open && !ooxml) return QStringLiteral("a zip that is no package");
    // The type the package states (a mimetype entry is short: its first 256 bytes): a
    // template's or a macro-enabled document's never opens.
    QByteArray type;
    if (zip.setCurrentFile(open ? QStringLiteral("mimetype")
                                : QStringLiteral("[Content_Types].xml"))) {
        QuaZipFile file(&zip);
        if (file.open(QIODevice::ReadOnly)) type = file.read(open ? 256 : 1 << 16).toLower();
    }
    if (type.contains("template") || type.contains("macroenabled"))
        return QStringLiteral("a template or a macro-enabled package");
    for (const QString& name : names) {
        if (ooxml && name.endsWith(QLatin1String("vbaProject.bin"), Qt::CaseInsensitive))
            return QStringLiteral("a package with a VBA project");
        if (open && name.startsWith(QLatin1String("Basic/")) &&
            name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String("-lb.xml")) &&
            !name.endsWith(QLatin1String("-lc.xml")))
            return QStringLiteral("a package with a Basic module");
        if (open && name.startsWith(QLatin1String("Scripts/")) && !name.endsWith(QLatin1Char('/')))
            return QStringLiteral("a package with scripts");
    }
    return {};
}

// The OLE reader keeps to what it promises, and why the file never opens.
QString refusedOle(const QByteArray& bytes)
{
    objects::OleContents ole;
    if (!ole.open(bytes)) return QStringLiteral("an OLE file that does not open");
    for (const QString& name : ole.names()) {
        FUZZ_CHECK(ole.has(name), "every name listed is there");
        const qint64 size = ole.streamSize(name);
        FUZZ_CHECK(size >= 0 && size <= bytes.size(), "no stream larger than the file");
        const QByteArray start = ole.streamStart(name, 16);
        FUZZ_CHECK(start.isEmpty() || start.size() == 16, "a stream's start is whole or none");
    }
    for (const char* macros : {"Macros", "_VBA_PROJECT_CUR", "_VBA_PROJECT", "VBA"})
        if (ole.has(QLatin1String(macros))) return QStringLiteral("an OLE file with macros");
    if (ole.has(QStringLiteral("WordDocument"))) {
        const QByteArray fib = ole.streamStart(QStringLiteral("WordDocument"), 12);
        if (fib.size() < 12 || qFromLittleEndian<quint16>(fib.constData()) != 0xA5EC)
            return QStringLiteral("a Word file without its header");
        if (qFromLittleEndian<quint16>(fib.constData() + 10) & 1)
            return QStringLiteral("a Word template");
        return {};
    }
    for (const char* kind : {"Workbook", "Book", "PowerPoint Document"})
        if (ole.has(QLatin1String(kind))) return {};
    return QStringLiteral("an OLE file of no document kind");
}

QString refusedContents(const QByteArray& bytes)
{
    if (bytes.startsWith("#!")) return QStringLiteral("a script");
    if (bytes.startsWith("%!") || bytes.startsWith("\xC5\xD0\xD3\xC6"))
        return QStringLiteral("PostScript");
    if (bytes.startsWith(QByteArray("SQLite format 3\0", 16))) return QStringLiteral("a database");
    if (bytes.startsWith("PK\x03\x04")) return refusedZip(bytes);
    if (bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return refusedOle(bytes);
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(quiet);
    static int argc = 1;
    static char program[] = "document_check";
    static char* argv[] = {program, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const auto& name = kNames[data[0] % std::size(kNames)];
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    if (bytes.startsWith('\x1e')) bytes = zipOfParts(bytes.mid(1));

    const objects::DocumentCheck check =
        objects::checkDocument(bytes, QString::fromLatin1(name.name));
    FUZZ_CHECK(!check.description().isEmpty(), "a check describes itself");
    if (!check.document) return 0;
    FUZZ_CHECK(check.refused.isEmpty(), "a document is refused for nothing");
    FUZZ_CHECK(!name.refused, "a name of a kind that never opens stays shut");
    const QString refused = refusedContents(bytes);
    if (!refused.isEmpty()) std::fprintf(stderr, "taken for a document: %s\n", qPrintable(refused));
    FUZZ_CHECK(refused.isEmpty(), "contents of a kind that never opens stay shut");
    return 0;
}
