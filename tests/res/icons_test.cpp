#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "res/resources.h"
#include "tests/res/gui_app.h"

namespace {

class Icons : public testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }
    static QImage image(int id, int size)
    {
        return res::icon(id)
            .pixmap(QSize(size, size))
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }
};

QList<QSize> sizes(int id)
{
    QList<QSize> all = res::icon(id).availableSizes();
    std::sort(all.begin(), all.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    return all;
}

// Each size, and twice the largest for a screen of two device pixels per pixel.
TEST_F(Icons, Sizes)
{
    EXPECT_EQ(sizes(IDR_MAINFRAME), QList<QSize>({QSize(32, 32), QSize(64, 64)}));
    EXPECT_EQ(sizes(IDR_QNTYPE), QList<QSize>({QSize(16, 16), QSize(32, 32), QSize(64, 64)}));
    EXPECT_TRUE(res::icon(IDD_ABOUTBOX).isNull());
}

// On a screen of two device pixels per pixel an icon is drawn from the image of twice its size
// (every pixel one of the 16 colours, none blended), never its small image blurred up.
TEST_F(Icons, TwiceTheSizeIsDrawnNotScaledUp)
{
    for (const auto& [id, size] :
         {std::pair{IDR_MAINFRAME, 32}, std::pair{IDR_QNTYPE, 32}, std::pair{IDR_QNTYPE, 16}}) {
        SCOPED_TRACE(size);
        const QImage sharp = res::icon(id)
                                 .pixmap(QSize(size, size), 2.0)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(sharp.size(), QSize(2 * size, 2 * size));
        for (int y = 0; y < sharp.height(); ++y)
            for (int x = 0; x < sharp.width(); ++x) {
                const QColor c = sharp.pixelColor(x, y);
                for (int channel : {c.red(), c.green(), c.blue()})
                    ASSERT_TRUE(c.alpha() == 0 || channel % 64 == 0 || channel == 255 ||
                                channel == 192)
                        << x << "," << y;
            }
    }
}

TEST_F(Icons, MainIconIsRedBandOnBlack)
{
    const QImage img = image(IDR_MAINFRAME, 32);
    ASSERT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(31, 31), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(0, 31), QColor(Qt::red));   // lower left
    EXPECT_EQ(img.pixelColor(31, 0), QColor(Qt::red));   // upper right
    EXPECT_EQ(img.pixelColor(8, 8), QColor(Qt::white));  // upper arrow's shaft
}

// A white page with red letters across its top, in both sizes.
TEST_F(Icons, DocumentIconIsAPage)
{
    for (int size : {16, 32}) {
        const QImage img = image(IDR_QNTYPE, size);
        ASSERT_EQ(img.size(), QSize(size, size));
        int red = 0;
        for (int y = 0; y < size / 2; ++y)
            for (int x = 0; x < size; ++x) red += img.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_GT(red, 10) << size;
        EXPECT_EQ(img.pixelColor(size / 2, size - 2), QColor(Qt::white)) << size;
    }
}

}  // namespace
