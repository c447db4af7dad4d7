// The RTF reader on arbitrary bytes: a load never crashes or hangs, and what it loads survives
// our writer: reading what write() gives yields the same text in the same number of
// paragraphs, and writing that again gives the same bytes (a save changes nothing that was
// not changed). Inserting the bytes into a document keeps the text around the cursor.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include "fuzzcheck.h"
#include "rtf/rtf.h"

namespace {

// Warnings about broken pictures and the like are expected here; Qt's fatal messages still
// abort.
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The text with everything outside printable ASCII as \uXXXX, for a failure report.
QByteArray Escaped(const QString& text)
{
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 32 && c < 127 && c != u'\\')
            out += char(c);
        else
            out += "\\u" + QByteArray::number(c, 16).rightJustified(4, '0');
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    // Qt must not see the fuzzer's own arguments.
    static int argc = 1;
    static char name[] = "rtf_read";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    // Fonts and the like are set up on first use; do it here, outside the measured inputs.
    QTextDocument warmUp;
    rtf::read("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\b x\\par}", warmUp);
    rtf::write(warmUp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument first;
    QString error;
    const bool read = rtf::read(bytes, first, {}, &error);
    FUZZ_CHECK(read == rtf::isRtf(bytes), "read refuses exactly what is not RTF");
    FUZZ_CHECK(read || !error.isEmpty(), "a refusal says why");
    if (!read) return 0;

    const QByteArray written = rtf::write(first);
    FUZZ_CHECK(rtf::isRtf(written), "the writer writes RTF");
    QTextDocument second;
    FUZZ_CHECK(rtf::read(written, second), "the writer's output reads");
    if (second.blockCount() != first.blockCount() || second.toRawText() != first.toRawText())
        std::fprintf(stderr, "read:    %d blocks \"%s\"\nwritten: %s\nreread:  %d blocks \"%s\"\n",
                     first.blockCount(), Escaped(first.toRawText()).constData(),
                     written.constData(), second.blockCount(),
                     Escaped(second.toRawText()).constData());
    FUZZ_CHECK(second.blockCount() == first.blockCount(), "as many paragraphs after writing");
    FUZZ_CHECK(second.toRawText() == first.toRawText(), "the same text after writing");
    const QByteArray rewritten = rtf::write(second);
    if (rewritten != written)
        std::fprintf(stderr, "written: %s\nrewritten: %s\n", written.constData(),
                     rewritten.constData());
    FUZZ_CHECK(rewritten == written, "a second save writes the bytes of the first");

    QTextDocument around;
    QTextCursor cursor(&around);
    cursor.insertText(QStringLiteral("<>"));
    cursor.setPosition(1);
    FUZZ_CHECK(rtf::insert(bytes, cursor), "insert takes what read takes");
    const QString text = around.toRawText();
    FUZZ_CHECK(text.startsWith(u'<') && text.endsWith(u'>'), "insert keeps the text around it");
    return 0;
}
