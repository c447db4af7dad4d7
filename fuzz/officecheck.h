// What the DOCX and ODT fuzz targets share. An input that is a zip is a whole package; any
// other is the package's XML parts, a record separator (0x1E) between them, zipped here, so
// that the fuzzer
// reaches the XML readers without first having to find a zip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QTextDocument>

#include "fuzzcheck.h"
#include "office/package.h"

namespace officefuzz {

inline void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

inline void start(const char* name)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    static int argc = 1;
    static QByteArray program(name);
    static char* argv[] = {program.data(), nullptr};
    static QGuiApplication app(argc, argv);
}

// The input as a package whose parts are `names`, in order.
inline QByteArray package(const std::uint8_t* data, std::size_t size, const QStringList& names)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (office::isZip(bytes)) return bytes;
    const QList<QByteArray> pieces = bytes.split('\x1e');
    QList<QPair<QString, QByteArray>> parts;
    for (qsizetype i = 0; i < names.size(); ++i) parts.append({names[i], pieces.value(i)});
    QByteArray zipped;
    office::writePackage(parts, &zipped, nullptr);
    return zipped;
}

// Reading never crashes or hangs; what reads, the writer writes, and that reads back with the
// same text in as many paragraphs.
template <typename Read, typename Write>
void check(const QByteArray& bytes, Read read, Write write)
{
    QTextDocument first;
    QString error;
    if (!read(bytes, first, &error)) {
        FUZZ_CHECK(!error.isEmpty(), "a refusal says why");
        return;
    }
    QByteArray written;
    FUZZ_CHECK(write(first, &written, &error), "what was read is written");
    QTextDocument second;
    FUZZ_CHECK(read(written, second, &error), "the writer's output reads");
    if (second.toPlainText() != first.toPlainText())
        std::fprintf(stderr, "read:   \"%s\"\nreread: \"%s\"\n", qPrintable(first.toPlainText()),
                     qPrintable(second.toPlainText()));
    FUZZ_CHECK(second.toPlainText() == first.toPlainText(), "the same text after writing");
    FUZZ_CHECK(second.blockCount() == first.blockCount(), "as many paragraphs after writing");
}

}  // namespace officefuzz
