// Shapes: a picture shape shows its picture in the shape's size, a text box its text in a
// frame; every shape is written back as read.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include "rtf/lengths.h"
#include "rtf/rtf.h"
#include "fixtures.h"

namespace {

// A 4x4 red PNG.
const char kPng[] =
    "89504e470d0a1a0a0000000d4948445200000004000000040802000000269309290000001049444154789c63"
    "f8cfc000470cc47100ae930ff1d05f239e0000000049454e44ae426082";

// Reads RTF shapes and checks both what the document shows for them and what is written back. The
// common input holds a picture, a text box and a shape with neither, each between two letters so
// that its place in the text can be seen. The reader turns the first and the last into image
// fragments, which images() collects in document order, and the text box into a frame that boxes()
// finds by its property. The last test builds its own input to see which of two alternative
// pictures is shown.
QByteArray shapes()
{
    // The shape measures 1440x720 twips but its picture 4x4 pixels, so the tests can tell whose
    // size was used. \shprslt holds the substitute for readers without shapes; its text must not
    // appear next to the shape itself.
    return QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}})") +
           R"(\pard A{\shp{\*\shpinst\shpleft0\shptop0\shpright1440\shpbottom720{\sp{\sn pib}{\sv {\pict\pngblip\picw4\pich4 )" +
           kPng + R"(}}}}{\shprslt fallback}}B\par)" +
           R"(\pard C{\shp{\*\shpinst\shpright2880\shpbottom1440{\shptxt\pard Boxed {\f1 mono}\par}}{\shprslt fallback}}D\par)" +
           R"(\pard E{\shp{\*\shpinst\shpright100\shpbottom100{\sp{\sn shapeType}{\sv 1}}}}F\par})";
}

QList<QTextImageFormat> images(const QTextDocument& doc)
{
    QList<QTextImageFormat> found;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                found << it.fragment().charFormat().toImageFormat();
    return found;
}

QList<QTextFrame*> boxes(const QTextDocument& doc)
{
    QList<QTextFrame*> found;
    // The property tells text boxes from other frames, such as tables. Frames nested deeper than
    // the root's children are not looked at.
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (f->frameFormat().hasProperty(rtf::ShapeGroupProperty)) found << f;
    return found;
}

}  // namespace

TEST(RtfShapes, PicturesAndTextBoxesShowAtTheirAnchors)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(shapes(), doc));
    const QString text = doc.toPlainText();
    EXPECT_FALSE(text.contains(QStringLiteral("fallback")));
    EXPECT_TRUE(text.contains(QStringLiteral("Boxed mono")));
    const QList<QTextImageFormat> pictures = images(doc);
    ASSERT_EQ(pictures.size(), 2);  // the picture, and the shape we do not draw
    EXPECT_NEAR(pictures[0].width(), rtf::pixelsFromTwips(1440), 0.01);
    EXPECT_NEAR(pictures[0].height(), rtf::pixelsFromTwips(720), 0.01);
    // The shape that is not drawn still holds its place as an image fragment, with width 0.
    EXPECT_EQ(pictures[1].width(), 0);
    const QList<QTextFrame*> frames = boxes(doc);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_NEAR(frames[0]->frameFormat().width().rawValue(), rtf::pixelsFromTwips(2880), 0.01);
}

TEST(RtfShapes, ShapesAreWrittenBackAsRead)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(shapes(), doc));
    const QByteArray written = rtf::write(doc);
    EXPECT_EQ(written.count("{\\shp{\\*\\shpinst"), 3) << written.constData();
    // Matches only if the picture's hex digits come out in lower case and unbroken, as they went
    // in.
    EXPECT_TRUE(written.contains(kPng)) << written.constData();
    QTextDocument again;
    ASSERT_TRUE(rtf::read(written, again));
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
    EXPECT_EQ(images(again).size(), 2);
    EXPECT_EQ(boxes(again).size(), 1);
}

TEST(RtfShapes, ATextBoxIsWrittenBackWithItsTextAsEdited)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(shapes(), doc));
    QTextCursor inside = boxes(doc).value(0)->firstCursorPosition();
    inside.insertText(QStringLiteral("Edited "));
    const QByteArray written = rtf::write(doc);
    // A single \shptxt shows that the edited text replaced the text as read and was not written in
    // addition to it.
    EXPECT_EQ(written.count("{\\shptxt"), 1) << written.constData();
    QTextDocument again;
    ASSERT_TRUE(rtf::read(written, again));
    ASSERT_EQ(boxes(again).size(), 1);
    EXPECT_TRUE(again.toPlainText().contains(QStringLiteral("Edited Boxed mono")));
}

// A \shppict and its \nonshppict hold one picture twice: the one shown is the one that can be
// drawn (a PNG rather than a kind qn does not draw), the \shppict's when both can.
TEST(RtfShapes, OfAPictureAndItsAlternativeTheBetterIsShown)
{
    // The goal size, in twips, serves as a label: the width found later tells which picture was
    // taken, 1440 for the first PNG, 2880 for the second and 300 for the kind that is not drawn.
    const auto png = [](int goal) {
        return "{\\pict\\pngblip\\picw4\\pich4\\picwgoal" + QByteArray::number(goal) +
               "\\pichgoal" + QByteArray::number(goal) + " " + kPng + "}";
    };
    const QByteArray unknown = R"({\pict\macpict\picw4\pich4\picwgoal300\pichgoal300 0102})";
    for (const auto& [first, second, width] : {std::tuple{png(1440), png(2880), 1440},
                                               {png(1440), unknown, 1440},
                                               {unknown, png(2880), 2880},
                                               {unknown, unknown, 300}}) {
        SCOPED_TRACE(width);
        QTextDocument doc;
        ASSERT_TRUE(
            rtf::read("{\\rtf1 a{\\*\\shppict" + first + "}{\\nonshppict" + second + "}b}", doc));
        const QList<QTextImageFormat> shown = images(doc);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_NEAR(shown[0].width(), rtf::pixelsFromTwips(width), 0.01);
        // Exactly one placeholder may stand between the letters, even when neither picture can be
        // drawn.
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("a\uFFFCb"));
    }
}
