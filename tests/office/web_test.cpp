// Web pages and Markdown: pictures travel inside the one file, nothing outside it is read, and
// the types say what they would lose.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "office/office.h"
#include "rtf/rtf.h"
#include "tests/support/testsupport.h"

namespace {

// Checks that office's readers and writers carry a document through web pages, Markdown, DOCX and
// ODT, and that the type lookups agree with them. Test documents are built in memory, mostly by
// reading short RTF strings, with pictures encoded to PNG on the spot. The round-trip test writes
// such a document, reads the bytes into a fresh one and searches that for the text, table and
// picture. Picture sizes are chosen so that a size alone tells which picture was loaded.
QByteArray pngOf(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into bytes, so it must be open for writing before the image is
    // saved through it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A document with a bold word, a table and a 4 by 2 red picture shown at 40 by 20.
void makeSample(QTextDocument& doc)
{
    // ASSERT_TRUE can only return from a void function, which is why the sample goes out through
    // doc.
    ASSERT_TRUE(
        rtf::read("{\\rtf1 {\\b Bold} text\\par"
                  "\\trowd\\cellx1440\\cellx2880 \\intbl alpha\\cell beta\\cell\\row"
                  "\\trowd\\cellx1440\\cellx2880 \\intbl gamma\\cell delta\\cell\\row\\pard\\par}",
                  doc));
    // The picture's own size, 4 by 2, differs from the 40 by 20 it is shown at, so finding 4 by 2
    // later proves the original pixels travelled.
    doc.addResource(QTextDocument::ImageResource, QUrl("test:red"),
                    QImage::fromData(pngOf({4, 2}, Qt::red)));
    QTextImageFormat picture;
    picture.setName("test:red");
    picture.setWidth(40);
    picture.setHeight(20);
    QTextCursor(doc.lastBlock()).insertImage(picture);
}

// Goes through the blocks in document order, table cells included. Without a picture the format
// returned is empty, and the caller's size check then fails.
QTextImageFormat firstImage(const QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().charFormat().toImageFormat();
    return {};
}

TEST(WebPages, PagesAndMarkdownCarryTheirPicturesAndReadBackWithThem)
{
    QTextDocument doc;
    makeSample(doc);
    struct Case {
        const char* name;
        QByteArray (*write)(const QTextDocument&);
        void (*read)(const QByteArray&, QTextDocument&);
    } cases[] = {{"html", office::writeHtml, office::readHtml},
                 {"markdown", office::writeMarkdown, office::readMarkdown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray written = c.write(doc);
        EXPECT_TRUE(written.contains("data:image/png;base64,"));
        // That name means something only to the resources of the source document, so a file still
        // using it would have lost its picture.
        EXPECT_FALSE(written.contains("test:red"));
        QTextDocument back;
        c.read(written, back);
        EXPECT_TRUE(back.toPlainText().contains("Bold text"));
        // A word that is not found gives a null cursor, which has no table, so this fails for
        // missing text as well as for a lost table.
        EXPECT_TRUE(QTextCursor(back.find("delta")).currentTable()) << "the table came back";
        const QTextImageFormat image = firstImage(back);
        const QImage shown =
            back.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
        EXPECT_EQ(shown.size(), QSize(4, 2));
        EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
    }
    const QByteArray markdown = office::writeMarkdown(doc);
    // The rule comes right before the gamma row because alpha and beta, the table's first row,
    // stand above it as the heading.
    EXPECT_TRUE(markdown.contains("|-----|-----|\n|gamma|delta|\n")) << markdown.constData();
    EXPECT_TRUE(markdown.contains("**Bold**")) << markdown.constData();
}

TEST(WebPages, APageReadsNoFileAndNoAddressItNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString local = dir.filePath("blue.png");
    // The file must really exist: otherwise the size check below would pass even for a reader that
    // opens files.
    ASSERT_TRUE(testsupport::writeFile(local, pngOf({7, 3}, Qt::blue)));
    const QByteArray page =
        "<html><body><p>x<img src=\"" + local.toUtf8() + "\"><img src=\"file://" + local.toUtf8() +
        "\"><img src=\"blue.png\"><img src=\"http://example.org/a.png\"></p></body></html>";
    QTextDocument doc;
    // The closing slash makes the base a folder, so the bare "blue.png" resolves to the existing
    // file rather than to one beside the folder.
    doc.setBaseUrl(QUrl::fromLocalFile(dir.path() + '/'));
    office::readHtml(page, doc);
    int pictures = 0;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
        if (!it.fragment().charFormat().isImageFormat()) continue;
        ++pictures;
        const QImage shown = doc.resource(QTextDocument::ImageResource,
                                          QUrl(it.fragment().charFormat().toImageFormat().name()))
                                 .value<QImage>();
        EXPECT_NE(shown.size(), QSize(7, 3)) << "the file was read";
    }
    // All four pictures must stay in the text as images; with none, the loop above would check
    // nothing.
    EXPECT_EQ(pictures, 4);
}

TEST(WebPages, EachTypeSaysWhatItWouldLose)
{
    QTextDocument plain;
    rtf::read("{\\rtf1 {\\b text}\\par}", plain);
    QTextDocument object;
    rtf::read("{\\rtf1 a{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}}\\par}", object);
    QTextDocument note;
    rtf::read("{\\rtf1 a{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} n}\\par}", note);
    // The cases hold references, as a QTextDocument cannot be copied, so the three documents must
    // outlive the table.
    const struct {
        const char* name;
        const QTextDocument& doc;
        office::FileType type;
        const char* loses;  // empty: nothing
    } cases[] = {
        {"formatsInDocx", plain, office::FileType::Docx, ""},
        {"formatsInHtml", plain, office::FileType::Html, ""},
        {"objectInDocx", object, office::FileType::Docx, "embedded objects"},
        {"objectInOdt", object, office::FileType::Odt, "embedded objects"},
        {"noteInDocx", note, office::FileType::Docx, ""},
        {"noteInMarkdown", note, office::FileType::Markdown, "notes"},
        {"anythingInRtf", object, office::FileType::Rtf, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString loss = office::lossOf(c.doc, c.type);
        // Every string contains the empty one, so a case that loses nothing needs its own check
        // that the answer is empty.
        if (*c.loses == 0)
            EXPECT_TRUE(loss.isEmpty()) << qPrintable(loss);
        else
            EXPECT_TRUE(loss.contains(QLatin1String(c.loses))) << qPrintable(loss);
    }
}

TEST(FileTypes, ContentAndSuffixNameTheType)
{
    using office::FileType;
    QTextDocument doc;
    rtf::read("{\\rtf1 x\\par}", doc);
    QByteArray docx, odt;
    ASSERT_TRUE(office::writeDocx(doc, &docx, nullptr));
    ASSERT_TRUE(office::writeOdt(doc, &odt, nullptr));
    // Content is judged by its start, past leading spaces and whatever the case of the HTML tag. A
    // Markdown heading counts as plain text, and the ZIP signature "PK" alone does not make a DOCX
    // or ODT.
    const struct {
        QByteArray bytes;
        FileType type;
    } contents[] = {
        {docx, FileType::Docx},
        {odt, FileType::Odt},
        {"{\\rtf1 x}", FileType::Rtf},
        {"  <!DOCTYPE html><p>x", FileType::Html},
        {"<HTML><body>", FileType::Html},
        {"# Title\n", FileType::Text},
        {"PK\x03\x04 not a document", FileType::Unknown},
        {"", FileType::Unknown},
    };
    for (const auto& c : contents)
        EXPECT_EQ(office::typeOfContent(c.bytes), c.type) << c.bytes.left(20).constData();
    // Case does not matter in a suffix, and Markdown is recognised here though its content is not.
    // An unlisted suffix such as .doc, or none, gives Unknown.
    const struct {
        const char* name;
        FileType type;
    } names[] = {
        {"a.DOCX", FileType::Docx}, {"b.odt", FileType::Odt},     {"c.htm", FileType::Html},
        {"d.html", FileType::Html}, {"e.md", FileType::Markdown}, {"f.rtf", FileType::Rtf},
        {"g.txt", FileType::Text},  {"h.doc", FileType::Unknown}, {"noSuffix", FileType::Unknown}};
    for (const auto& n : names) EXPECT_EQ(office::typeOfName(n.name), n.type) << n.name;
}

}  // namespace
