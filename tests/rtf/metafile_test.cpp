// Metafile pictures are drawn (through SVG) and written back with the bytes they came with.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "rtf/metafile.h"
#include "rtf/rtf.h"

namespace {

// A red rectangle on a 100 x 100 unit canvas, 10 to 90 each way, as each kind holds it.
const char kWmf[] =
    "010009000003280000000100070000000000050000000b0200000000050000000c026400640007000000fc02"
    "0000ff0000000000040000002d010000070000001b045a005a000a000a00030000000000";
const char kEmf[] =
    "0100000058000000000000000000000064000000640000000000000000000000560a0000560a000020454d46"
    "00000100a8000000050000000200000000000000000000000000000064000000640000001a0000001a000000"
    "27000000180000000100000000000000ff00000000000000250000000c000000010000002b00000018000000"
    "0a0000000a0000005a0000005a0000000e00000014000000000000001000000014000000";

QTextImageFormat firstImage(const QTextDocument& doc)
{
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            return it.fragment().charFormat().toImageFormat();
    return {};
}

}  // namespace

TEST(RtfMetafiles, AreDrawnAndWrittenBackAsTheyCame)
{
    if (!rtf::canDrawMetafiles()) GTEST_SKIP() << "built without libwmf, libemf2svg or Qt SVG";
    for (const auto& [type, hex] : {std::pair{"wmetafile8", kWmf}, {"emfblip", kEmf}}) {
        SCOPED_TRACE(type);
        const QByteArray rtfText = QByteArray("{\\rtf1 {\\pict\\") + type +
                                   "\\picw2646\\pich2646\\picwgoal1440\\pichgoal1440 " + hex + "}}";
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(rtfText, doc));
        const QTextImageFormat f = firstImage(doc);
        ASSERT_TRUE(f.isValid());
        EXPECT_NE(f.name(), QStringLiteral("qn-placeholder:box"));
        const QImage image =
            doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        ASSERT_FALSE(image.isNull());
        // The middle is the rectangle's red, the corner outside it is not.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
        EXPECT_NE(image.pixelColor(1, 1), QColor(Qt::red));
        const QByteArray written = rtf::write(doc);
        EXPECT_TRUE(written.contains(QByteArray("\\") + type)) << written.constData();
        EXPECT_TRUE(QByteArray(written).replace('\n', "").contains(hex));
    }
}
