// Metafile pictures on arbitrary bytes, through all that runs in qn's own process. The first
// byte says what the rest is:
//   0, 1  an enhanced or a Windows metafile: checked, converted by qn-metafile (the libraries'
//         faults are its own: it dies, and the picture is a placeholder), its answer read;
//   2     an SVG that a converter answers with, in a well-formed answer;
//   3     a converter's whole answer.
// Whatever is accepted is drawn the way qn prints it (its texts apart, as text). qn must never
// crash, hang or accept an answer that is not a picture of its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include "fuzzcheck.h"
#include "rtf/metafile.h"

namespace {

void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The SVG as a picture of a document, printed on a small image.
void Print(const QByteArray& svg)
{
    QTextDocument doc;
    const QString name = QStringLiteral("fuzz-picture");
    doc.addResource(QTextDocument::ImageResource, QUrl(name), QImage(2, 2, QImage::Format_RGB32));
    doc.addResource(QTextDocument::UserResource, QUrl(rtf::metafileSvgName(name)), svg);
    QTextImageFormat picture;
    picture.setName(name);
    picture.setWidth(48);
    picture.setHeight(24);
    QTextCursor(&doc).insertImage(picture);
    rtf::drawMetafilesAsVectors(doc);
    QImage page(64, 32, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    doc.documentLayout()->draw(&painter, {});
}

}  // namespace

// Each font family an SVG names is looked up once and kept by fontconfig for the process: not
// a leak of qn's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    static int argc = 1;
    static char name[] = "metafile";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    if (!rtf::canDrawMetafiles()) {
        std::fprintf(stderr, "metafile: qn-metafile is not built\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const int mode = data[0] % 4;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray svg;
    if (mode < 2) {
        QString error;
        svg = rtf::metafileSvg(rest, mode == 0, QSize(64, 32), &error);
        FUZZ_CHECK(!svg.isEmpty() || !error.isEmpty(), "a failed conversion says why");
        if (svg.isEmpty()) return 0;
        QByteArray answer = "QNSV";
        for (int i = 0; i < 4; ++i) answer += char((svg.size() >> (8 * i)) & 0xFF);
        FUZZ_CHECK(rtf::readConverterAnswer(answer + svg, nullptr), "a converted SVG reads");
    } else {
        QByteArray answer = rest;
        if (mode == 2) {
            answer = "QNSV";
            for (int i = 0; i < 4; ++i) answer += char((rest.size() >> (8 * i)) & 0xFF);
            answer += rest;
        }
        if (!rtf::readConverterAnswer(answer, &svg)) return 0;
        FUZZ_CHECK(!svg.isEmpty() && answer.endsWith(svg), "the answer's SVG is what it held");
    }
    Print(svg);
    return 0;
}
