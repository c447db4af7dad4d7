// Pictures and embedded objects: shown, kept, handed to the object hooks, written back.
#include <gtest/gtest.h>

#include <algorithm>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "rtf/rtf.h"

namespace {

// Returns the picture as a file of the given format, held in memory, so that the tests can put its
// bytes into RTF as hex or after \bin.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage solid(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 240));
    return image;
}

// Gathers image formats in document order by walking each block's fragments. A fragment is a run
// of one format, so neighbouring images whose formats are equal would come out as one entry; the
// tests that count images use a single picture or pictures that differ.
std::vector<QTextImageFormat> images(const QTextDocument& doc)
{
    std::vector<QTextImageFormat> found;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                found.push_back(it.fragment().charFormat().toImageFormat());
    return found;
}

// An image format holds only a name; the pixels lie in the document's resources under that name.
// The result is null if no image is found there.
QImage shown(const QTextDocument& doc, const QTextImageFormat& f)
{
    return doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
}

// The goal size is twice the pixel size: 7 by 4 pixels against 14 by 8 once the twips are
// converted. A test can thus tell the size shown from the size of the picture itself.
const QByteArray pngGroup = "{\\pict\\pngblip\\picw7\\pich4\\picwgoal210\\pichgoal120 " +
                            encoded(solid(7, 4), "PNG").toHex() + "}";

}  // namespace

TEST(RtfPictures, PngAndJpegAreShownAtTheirGoalSize)
{
    const QByteArray jpeg = encoded(solid(8, 6), "JPEG");
    QTextDocument doc;
    ASSERT_TRUE(rtf::read("{\\rtf1 a" + pngGroup + "b{\\*\\shppict{\\pict\\jpegblip " +
                              jpeg.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 00}}c}",
                          doc));
    // Each image stands in the text as one U+FFFC. With those removed, exactly "abc" must be left,
    // so no hex digit or control word of a picture has leaked into the text.
    EXPECT_EQ(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("abc"));
    const auto found = images(doc);
    ASSERT_EQ(found.size(), 2u);  // the \nonshppict copy is not shown
    EXPECT_EQ(shown(doc, found[0]).size(), QSize(7, 4));
    EXPECT_EQ(found[0].width(), 14.0);  // 210 twips at 15 twips a pixel
    EXPECT_EQ(found[0].height(), 8.0);
    EXPECT_EQ(shown(doc, found[1]).size(), QSize(8, 6));
    // A JPEG keeps its bytes, so that saving does not encode it again.
    EXPECT_NE(rtf::write(doc).indexOf("\\jpegblip"), -1);
    // toHex gives lower-case digits, so the writer must use them too. 64 digits are the first 32
    // bytes of the file.
    EXPECT_NE(rtf::write(doc).indexOf(jpeg.toHex().left(64)), -1);
}

// A one-bit picture is written by its pixels alone: the bits past its width in each row, which
// nothing sets, do not change the bytes.
TEST(RtfPictures, OneBitPictureWritesTheSameBytesWhateverItsPadding)
{
    // Builds the same 20 by 2 picture each time, with only the padding bits differing, and returns
    // the RTF written for it.
    const auto written = [](uchar padding) {
        QImage image(20, 2, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            // The fill must come before the pixels are set. Rows are aligned to 32 bits, so
            // setting 20 pixels afterwards leaves the last 12 bits of each row at the padding
            // value.
            std::fill(row, row + image.bytesPerLine(), padding);
            // For a one-bit image setPixel takes an index into the colour table, here 0 or 1, and
            // not a colour.
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, (x + y) % 2);
        }
        QTextDocument doc;
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mono")), image);
        QTextImageFormat f;
        f.setName(QStringLiteral("mono"));
        QTextCursor(&doc).insertImage(f);
        return rtf::write(doc);
    };
    EXPECT_EQ(written(0x00), written(0xFF));
}

TEST(RtfPictures, BinaryPictureData)
{
    const QByteArray png = encoded(solid(3, 3), "PNG");
    QTextDocument doc;
    // \bin states how many raw bytes follow the single space after its number. The count must be
    // exact, because PNG data may hold braces, backslashes and zero bytes that mean nothing to the
    // reader there.
    ASSERT_TRUE(rtf::read(
        "{\\rtf1 {\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png + "}x}", doc));
    const auto found = images(doc);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(shown(doc, found[0]).size(), QSize(3, 3));
    // The x shows that the reader took up the RTF again right after the last counted byte.
    EXPECT_TRUE(doc.toPlainText().endsWith(u'x'));
}

TEST(RtfPictures, OtherFormatsAreKeptAndShownAsAPlaceholder)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read("{\\rtf1 {\\pict\\wmetafile8\\picw2540\\pich1270"
                          "\\picwgoal1500\\pichgoal750 0102030405}}",
                          doc));
    const auto found = images(doc);
    ASSERT_EQ(found.size(), 1u);
    // The property holds the decoded bytes, not the hex digits of the file.
    EXPECT_EQ(found[0].property(rtf::PictureDataProperty).toByteArray(),
              QByteArray::fromHex("0102030405"));
    EXPECT_EQ(found[0].property(rtf::PictureTypeProperty).toString(), QStringLiteral("wmetafile8"));
    // The goal size decides, not \picw and \pich: 1500 / 15 = 100 pixels, and 750 / 15 = 50 below.
    EXPECT_EQ(found[0].width(), 100.0);
    EXPECT_EQ(found[0].height(), 50.0);
    EXPECT_FALSE(shown(doc, found[0]).isNull());

    const QByteArray out = rtf::write(doc);
    // The search string fixes the order of the words as well as their values.
    EXPECT_NE(out.indexOf("{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1500\\pichgoal750"), -1)
        << out.toStdString();
    QTextDocument back;
    ASSERT_TRUE(rtf::read(out, back));
    ASSERT_EQ(images(back).size(), 1u);
    EXPECT_EQ(images(back)[0].property(rtf::PictureDataProperty).toByteArray(),
              QByteArray::fromHex("0102030405"));
}

TEST(RtfObjects, DefaultKeepsTheGroupAndShowsTheResult)
{
    // The object states 1440 by 720 twips while its result holds the 7 by 4 picture, and it is the
    // result's picture that must be shown.
    const QByteArray group = "{\\object\\objemb{\\*\\objclass Package}\\objw1440\\objh720"
                             "{\\*\\objdata 0102ff}{\\result " +
                             pngGroup + "}}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::read("{\\rtf1 before" + group + "after}", doc));
    EXPECT_EQ(doc.toPlainText().remove(QChar::ObjectReplacementCharacter),
              QStringLiteral("beforeafter"));
    const auto found = images(doc);
    ASSERT_EQ(found.size(), 1u);
    // The kept group equals the source byte for byte, from its opening brace to its closing one,
    // which lets the writer put it back unchanged.
    EXPECT_EQ(found[0].property(rtf::ObjectGroupProperty).toByteArray(), group);
    EXPECT_EQ(shown(doc, found[0]).size(), QSize(7, 4));
    EXPECT_NE(rtf::write(doc).indexOf(group), -1);
}

TEST(RtfObjects, HandlerGetsTheObject)
{
    rtf::ReadOptions options;
    std::vector<rtf::ObjectInfo> seen;
    // The handler runs during the read and inserts at the cursor it is given, so its text takes
    // the object's place between a and b, with no placeholder image.
    options.objectHandler = [&](QTextCursor& cursor, const rtf::ObjectInfo& info) {
        seen.push_back(info);
        cursor.insertText(QStringLiteral("[object]"));
    };
    QTextDocument doc;
    ASSERT_TRUE(rtf::read("{\\rtf1 a{\\object\\objlink\\objw100\\objh200{\\*\\objclass Paint}"
                          "{\\*\\objdata 4142}}b}",
                          doc, options));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a[object]b"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].linked);
    EXPECT_EQ(seen[0].className, QByteArray("Paint"));
    // The data arrives decoded: hex 41 and 42 are the letters A and B.
    EXPECT_EQ(seen[0].data, QByteArray("AB"));
    EXPECT_EQ(seen[0].widthTwips, 100);
    EXPECT_EQ(seen[0].heightTwips, 200);
    // The group has no \result, so there is no picture to hand over.
    EXPECT_TRUE(seen[0].result.isNull());
    EXPECT_TRUE(seen[0].group.startsWith("{\\object\\objlink") && seen[0].group.endsWith("}}"));
}

TEST(RtfObjects, OnlyAGroupThatObjectOpensIsAnObject)
{
    // A stray \object once took the group around it, the whole document here, for the
    // object's RTF; written back, the text came twice.
    for (const QByteArray& rtf :
         {QByteArray("{\\rtf\xb7\\object}"), QByteArray("{\\rtf1 a{\\b b\\object c}d}")}) {
        SCOPED_TRACE(rtf.toStdString());
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(rtf, doc));
        EXPECT_TRUE(images(doc).empty());
        QTextDocument back;
        ASSERT_TRUE(rtf::read(rtf::write(doc), back));
        EXPECT_EQ(back.toRawText(), doc.toRawText());
    }
    // \* before \object does not stop it from opening the group, so this one still counts as an
    // object.
    QTextDocument starred;
    ASSERT_TRUE(rtf::read("{\\rtf1 a{\\*\\object\\objemb{\\*\\objdata 01}}b}", starred));
    EXPECT_EQ(images(starred).size(), 1u);
}

TEST(RtfObjects, KeptGroupChangesNothingAroundIt)
{
    // The group is written back as read: anything else it says, acted on here, would act
    // again where the written group is read back.
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;  // the object as U+FFFC
    };
    const QString object(QChar::ObjectReplacementCharacter);
    // Each object group holds words that would alter later text if obeyed. In codePage, for
    // example, \'e9 after the group must still read as U+00E9, while code page 1251 would make it
    // a Cyrillic letter.
    const Case cases[] = {
        {"fieldResult", "{\\rtf1 a{\\object\\fldinst\\fldrslt x}b}", "a" + object + "b"},
        {"fontTable", "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\object{\\fonttbl{\\f0 Symbol;}}}\\f0 e}",
         object + "e"},
        {"defaultFont", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}{\\object\\deff1}\\plain e}",
         object + "e"},
        {"codePage", "{\\rtf1{\\object\\ansicpg1251}\\'e9}", object + QChar(0xE9)},
        {"tableDepth", "{\\rtf1{\\object\\itap2\\fldinst\\fldrslt{a}}b}", object + "b"},
        {"pictureInTheObjectGroup", "{\\rtf1 a{\\object\\result\\pict 00}b}", "a" + object + "b"},
        {"nestedObject", "{\\rtf1 a{\\object{\\object\\objw9{\\*\\objdata 01}}}b}",
         "a" + object + "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc));
        EXPECT_EQ(doc.toRawText(), c.text);
        // One image even for nestedObject: the inner object is part of the outer one's kept group
        // and gets no image of its own.
        ASSERT_EQ(images(doc).size(), 1u);
        QTextDocument back;
        ASSERT_TRUE(rtf::read(rtf::write(doc), back));
        EXPECT_EQ(back.toRawText(), c.text);
    }
}

TEST(RtfObjects, KeptGroupIsWrittenWithoutZeroBytes)
{
    // The literal holds two zero bytes: one between \objemb and x, and one as the first of the
    // three bytes that \bin3 counts.
    static const char raw[] = "{\\rtf1 a{\\object\\objemb\0x{\\*\\objdata\\bin3 \0\1\2}}b}";
    QTextDocument doc;
    // The length is passed because the array would otherwise end at the first zero byte; the 1
    // taken off is the literal's own terminator.
    ASSERT_TRUE(rtf::read(QByteArray(raw, sizeof raw - 1), doc));
    const QByteArray out = rtf::write(doc);
    EXPECT_FALSE(out.contains('\0'));
    // The stray zero byte becomes a space, and the \bin data becomes hex digits, 0, 1, 2 turning
    // into 000102.
    EXPECT_NE(out.indexOf("{\\object\\objemb x{\\*\\objdata 000102}}"), -1) << out.toStdString();

    rtf::ReadOptions options;
    QByteArray data;
    options.objectHandler = [&](QTextCursor&, const rtf::ObjectInfo& info) { data = info.data; };
    QTextDocument back;
    // Reading the output again shows that the hex form stands for the same three bytes as the \bin
    // form did.
    ASSERT_TRUE(rtf::read(out, back, options));
    EXPECT_EQ(data, QByteArray("\0\1\2", 3));
}

TEST(RtfObjects, WriterHookReplacesImages)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read("{\\rtf1 " + pngGroup + "}", doc));
    rtf::WriteOptions options;
    // The hook's bytes go into the output in place of the picture, so the picture's own group must
    // not be written beside them.
    options.objectWriter = [](const QTextCharFormat&) { return QByteArray("{\\object mine}"); };
    const QByteArray out = rtf::write(doc, options);
    EXPECT_NE(out.indexOf("{\\object mine}"), -1);
    EXPECT_EQ(out.indexOf("\\pngblip"), -1);
}
