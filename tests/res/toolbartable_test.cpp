#include <gtest/gtest.h>

#include "res/resources.h"

namespace {

TEST(ToolBar, ButtonsInOrder)
{
    const res::ToolBarResource* bar = res::toolBar(IDR_MAINFRAME);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->version, 1);
    EXPECT_EQ(bar->buttonWidth, 16);
    EXPECT_EQ(bar->buttonHeight, 15);
    EXPECT_EQ(bar->items,
              (std::vector<int>{57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 0, 57664}));
}

// One 16-colour strip of eight 16 by 15 images on light grey, one per button.
TEST(ToolBar, BitmapStrip)
{
    const QImage strip = res::bitmap(IDR_MAINFRAME);
    ASSERT_EQ(strip.size(), QSize(128, 15));
    ASSERT_EQ(strip.format(), QImage::Format_Indexed8);
    EXPECT_LE(strip.colorCount(), 16);
    const QColor grey(192, 192, 192);
    for (int image = 0; image < 8; ++image) {
        const QRect cell(16 * image, 0, 16, 15);
        EXPECT_EQ(strip.pixelColor(cell.topRight()), grey) << image;
        int drawn = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                drawn += strip.pixelColor(x, y) != grey;
        EXPECT_GT(drawn, 30) << "image " << image << " is nearly empty";
    }
    // The About button's question mark is yellow.
    EXPECT_EQ(strip.pixelColor(16 * 7 + 7, 2), QColor(255, 255, 0));
    EXPECT_TRUE(res::bitmap(IDR_QNTYPE).isNull());
}

// The same pixel art at twice the size, each pixel two by two: sharp on a screen of two device
// pixels per pixel.
TEST(ToolBar, BitmapStripAtTwiceTheSize)
{
    const QImage strip = res::bitmap(IDR_MAINFRAME);
    const QImage doubled = res::bitmap(IDR_MAINFRAME, 2);
    ASSERT_EQ(doubled.size(), 2 * strip.size());
    for (int y = 0; y < doubled.height(); ++y)
        for (int x = 0; x < doubled.width(); ++x)
            ASSERT_EQ(doubled.pixel(x, y), strip.pixel(x / 2, y / 2)) << x << "," << y;
    EXPECT_TRUE(res::bitmap(IDR_MAINFRAME, 3).isNull());
}

}  // namespace
