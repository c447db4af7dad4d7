// Metafile pictures are drawn (through SVG, converted in a process of their own) and written
// back with the bytes they came with; a picture that cannot be converted safely costs only
// itself; on paper, a metafile's texts stay text.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include "rtf/metafile.h"
#include "rtf/rtf.h"

namespace {

// A red rectangle on a 100 x 100 unit canvas, 10 to 90 each way, as each kind holds it.
const char kWmf[] =
    "010009000003280000000100070000000000050000000b0200000000050000000c026400640007000000fc02"
    "0000ff0000000000040000002d010000070000001b045a005a000a000a00030000000000";
// Like the other pictures here, kept in lower-case hex without breaks: the tests search the
// written file for this exact string after taking out only its newlines.
const char kEmf[] =
    "0100000058000000000000000000000064000000640000000000000000000000560a0000560a000020454d46"
    "00000100a8000000050000000200000000000000000000000000000064000000640000001a0000001a000000"
    "27000000180000000100000000000000ff00000000000000250000000c000000010000002b00000018000000"
    "0a0000000a0000005a0000005a0000000e00000014000000000000001000000014000000";
// "Hello metafile" and "Hello enhanced" in Arial, 4 by 1.
const char kWmfText[] =
    "0100090000033600000001000f0000000000050000000b0200000000050000000c02e803a00f0f000000fb02"
    "06ff00000000000090010000000000000000417269616c00040000002d0100000d00000021050e0048656c6c"
    "6f206d65746166696c65f4016400030000000000";
const char kEmfText[] =
    "010000005800000000000000000000009001000064000000000000000000000057290000560a000020454d46"
    "0000010048010000050000000200000000000000000000000000000000040000000300000e010000cb000000"
    "520000006800000001000000d8ffffff00000000000000000000000090010000000000000000000041007200"
    "690061006c000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "00000000000000000000000000000000250000000c0000000100000054000000680000000000000000000000"
    "9001000064000000010000000000803f0000803f0a0000003c0000000e0000004c0000000000000000000000"
    "00000000000000000000000000000000480065006c006c006f00200065006e00680061006e00630065006400"
    "0e00000014000000000000001000000014000000";

// The image name that stands for a picture that was not drawn. The tests tell drawn from undrawn
// by this name alone, so it must stay equal to the one the codec gives.
const QString kPlaceholder = QStringLiteral("qn-placeholder:box");

// Sets the picture between two words, so that a test can see whether the text around it survives.
// The goal size is in twips, 1440 to the inch: 5760 by 1440 is 4 by 1 inches, the shape of the
// text pictures. `type` is the control word without its backslash and must name the kind that
// `hex` holds.
QByteArray pictureRtf(const char* type, const char* hex)
{
    return QByteArray("{\\rtf1 before {\\pict\\") + type +
           "\\picw10583\\pich2646\\picwgoal5760\\pichgoal1440 " + hex + "} after\\par}";
}

QTextImageFormat firstImage(const QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().charFormat().toImageFormat();
    // Without a picture the format returned has an empty name, so a caller that finds the
    // placeholder's name has also shown that a picture is there.
    return {};
}

// Brings hex to one form, whatever its line width and letter case, so that two files can be
// compared. It works on its own copy, and when given a whole RTF file it runs the words together
// too, so the result is fit only for searching.
QByteArray hexOnly(QByteArray text)
{
    return text.replace('\n', "").replace('\r', "").replace(' ', "").toLower();
}

// The document printed into a PDF as the printing code prints it, metafiles as vectors.
bool printToPdf(QTextDocument& doc, const QString& pdf)
{
    // Must come before the drawing, and changes the document it is given. Everything is then drawn
    // on a single page, as no new one is begun.
    rtf::drawMetafilesAsVectors(doc);
    QPdfWriter writer(pdf);
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    // The layout counts 96 units to the inch and the writer its own resolution: at 1200 dots per
    // inch the scale is 1200 / 96 = 12.5.
    painter.scale(writer.logicalDpiX() / 96.0, writer.logicalDpiY() / 96.0);
    doc.documentLayout()->draw(&painter, {});
    // Ending the painter completes the PDF, so the file can be read once this returns.
    return painter.end();
}

// The "-" sends the text to standard output, and simplified() turns line breaks and the page's
// form feed into single spaces or trims them. If the tool does not start or finish within 30
// seconds, whatever arrived is returned and the caller's comparison fails.
QString pdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// The converter set by a test applies to later reads as well, so it is put back after each test;
// otherwise the next one would run with a failing script.
class RtfMetafiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!rtf::canDrawMetafiles()) GTEST_SKIP() << "built without qn-metafile or Qt SVG";
    }
    void TearDown() override { rtf::setMetafileConverter({}); }
};

}  // namespace

TEST_F(RtfMetafiles, AreDrawnAndWrittenBackAsTheyCame)
{
    for (const auto& [type, hex] : {std::pair{"wmetafile8", kWmf}, {"emfblip", kEmf}}) {
        SCOPED_TRACE(type);
        const QByteArray rtfText = QByteArray("{\\rtf1 {\\pict\\") + type +
                                   "\\picw2646\\pich2646\\picwgoal1440\\pichgoal1440 " + hex + "}}";
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(rtfText, doc));
        const QTextImageFormat f = firstImage(doc);
        ASSERT_TRUE(f.isValid());
        EXPECT_NE(f.name(), kPlaceholder);
        // A drawn picture is held as a QImage under its format's name. A resource of another type,
        // or none, gives a null image, which the next check stops at.
        const QImage image =
            doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        ASSERT_FALSE(image.isNull());
        // The middle is the rectangle's red, the corner outside it is not.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
        // The rectangle starts at a tenth of the width, so pixel 1 lies outside it in an image
        // more than 20 pixels wide.
        EXPECT_NE(image.pixelColor(1, 1), QColor(Qt::red));
        const QByteArray written = rtf::write(doc);
        EXPECT_TRUE(written.contains(QByteArray("\\") + type)) << written.constData();
        // Newlines go because the writer may break the hex into lines; the copy is needed as
        // replace() changes the array it is called on.
        EXPECT_TRUE(QByteArray(written).replace('\n', "").contains(hex));
    }
}

TEST_F(RtfMetafiles, HostilePicturesAreAPlaceholderThatKeepsItsBytesAndPrints)
{
    const QDir hostile(QStringLiteral(QN_RTF_CORPUS "/../hostile"));
    const QStringList files =
        hostile.entryList({QStringLiteral("metafile-*.rtf")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) GTEST_SKIP() << "no hostile metafiles in " << qPrintable(hostile.path());
    QTemporaryDir out;
    for (const QString& name : files) {
        SCOPED_TRACE(qPrintable(name));
        QFile file(hostile.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        // The picture's bytes: the last run of hex digits before its group closes.
        static const QRegularExpression hexRun(QStringLiteral("\\s([0-9a-fA-F\\s]+)\\}"));
        // Latin-1 maps each byte to one character, so nothing in the file is lost on the way
        // through the expression. From "\pichgoal1440 0100 09}" it captures "0100 09", which
        // becomes "010009".
        const QByteArray hex =
            hexOnly(hexRun.match(QString::fromLatin1(original)).captured(1).toLatin1());
        // An empty run would be found in any output and make the search below prove nothing.
        ASSERT_FALSE(hex.isEmpty());

        QTextDocument doc;
        ASSERT_TRUE(rtf::read(original, doc));
        EXPECT_EQ(firstImage(doc).name(), kPlaceholder);
        EXPECT_TRUE(hexOnly(rtf::write(doc)).contains(hex));
        EXPECT_TRUE(printToPdf(doc, out.filePath(name + ".pdf")));
    }
}

TEST_F(RtfMetafiles, AConversionThatFailsCostsOnlyThePicture)
{
    QTemporaryDir dir;
    // Writes an executable shell script to stand in for the converter. The file is closed before
    // its path is returned, since Linux refuses to run a file still open for writing.
    const auto script = [&](const QString& name, const QByteArray& body) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // Makes a converter whose answer has the expected frame, "QNSV", the length and then the SVG,
    // so that the SVG itself is what must be turned down. The data file is closed when the lambda
    // returns, before any script runs.
    const auto answerFile = [&](const QString& name, const QByteArray& svg) {
        QByteArray answer = "QNSV";
        // The length goes lowest byte first: 300 is 0x12C and is written as 2C 01 00 00.
        for (int i = 0; i < 4; ++i) answer += char((svg.size() >> (8 * i)) & 0xFF);
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(answer + svg);
        return script(name + ".sh", "cat '" + file.fileName().toUtf8() + "'");
    };
    const QByteArray svgHead = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" "
                               "height=\"10\">";
    // Two answers differ only in their frame: "garbage" states 5 bytes and sends the 5 of "hello",
    // so its content is at fault, while "short" states 255 (octal 377) and sends 6. "hang-up"
    // closes its output but keeps running, so the end of the output cannot be taken for the end of
    // the process.
    const struct {
        const char* what;
        QString program;
    } cases[] = {
        {"crashes", script("crash", "kill -SEGV $$")},
        {"runs on", script("spin", "while :; do :; done")},
        {"hangs up and runs on", script("hang-up", "exec <&- >&-; while :; do :; done")},
        {"exits without an answer", script("silent", "exit 0")},
        {"fails", script("fails", "exit 3")},
        {"answers what is not a picture", script("garbage", "printf 'QNSV\\005\\0\\0\\0hello'")},
        {"answers fewer bytes than it says", script("short", "printf 'QNSV\\377\\0\\0\\0<svg/>'")},
        {"answers without end", script("endless", "printf QNSV; exec cat /dev/zero 2>/dev/null")},
        {"answers SVG that reads a file",
         answerFile("file", svgHead + "<image xlink:href=\"/etc/hostname\" width=\"10\" "
                                      "height=\"10\"/></svg>")},
        {"answers SVG with entities",
         answerFile("entity", "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaa\">]>" +
                                  svgHead + "<text>&a;&a;</text></svg>")},
        {"is not there", dir.filePath("missing")},
    };
    const QByteArray document = pictureRtf("wmetafile8", kWmf);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the read, which is when the picture is converted.
        rtf::setMetafileConverter(c.program, 500);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(document, doc));
        EXPECT_EQ(firstImage(doc).name(), kPlaceholder);
        EXPECT_EQ(doc.toPlainText().left(7), QStringLiteral("before "));
        EXPECT_TRUE(QByteArray(rtf::write(doc)).replace('\n', "").contains(kWmf));
    }
    // And the next picture is drawn again.
    rtf::setMetafileConverter({});
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(document, doc));
    EXPECT_NE(firstImage(doc).name(), kPlaceholder);
}

// The script adds a line to a file each time it starts and then never ends. Forty pictures must
// all become placeholders, with the converter started at most eight times, so the reader has to
// stop trying long before the last picture.
TEST_F(RtfMetafiles, ADocumentOfPicturesThatRunOnIsGivenUpOnSoon)
{
    QTemporaryDir dir;
    const QString starts = dir.filePath("starts");
    const QString program = dir.filePath("spin");
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho started >> '" + starts.toUtf8() + "'\nwhile :; do :; done\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    rtf::setMetafileConverter(program, 100);

    QByteArray document = "{\\rtf1 ";
    for (int i = 0; i < 40; ++i)
        document += QByteArray("{\\pict\\wmetafile8\\picwgoal1440\\pichgoal1440 ") + kWmf + "}";
    document += "}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(document, doc));
    int pictures = 0;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) {
            EXPECT_EQ(it.fragment().charFormat().toImageFormat().name(), kPlaceholder);
            // Neighbouring pictures of equal format share one fragment, in which each is one
            // character, so lengths are added rather than fragments counted.
            pictures += it.fragment().length();
        }
    EXPECT_EQ(pictures, 40);
    QFile started(starts);
    // The file exists only if the script ran, so this also shows that conversion was tried at
    // least once.
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_LE(started.readAll().count('\n'), 8);
}

// pdftotext finds only what was printed as text: a picture printed as pixels would leave just
// "before after".
TEST_F(RtfMetafiles, OnPaperTheirTextsStayText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir out;
    for (const auto& [type, hex, words] : {std::tuple{"wmetafile8", kWmfText, "Hello metafile"},
                                           {"emfblip", kEmfText, "Hello enhanced"}}) {
        SCOPED_TRACE(type);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(pictureRtf(type, hex), doc));
        // Checked first, as a placeholder would print without the words and hide the real cause.
        ASSERT_NE(firstImage(doc).name(), kPlaceholder);
        const QString pdf = out.filePath(QString::fromLatin1(type) + ".pdf");
        ASSERT_TRUE(printToPdf(doc, pdf));
        EXPECT_EQ(pdfText(pdf),
                  QStringLiteral("before ") + QLatin1String(words) + QStringLiteral(" after"));
    }
}
