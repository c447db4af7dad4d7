#include <gtest/gtest.h>

#include "res/resources.h"
#include "tests/res/gui_app.h"

namespace {

class Icons : public testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }
    static QImage image(int id, int size) {
        return res::icon(id).pixmap(QSize(size, size)).toImage().convertToFormat(
            QImage::Format_ARGB32);
    }
};

TEST_F(Icons, Sizes) {
    EXPECT_EQ(res::icon(IDR_MAINFRAME).availableSizes(), QList<QSize>({QSize(32, 32)}));
    QList<QSize> document = res::icon(IDR_QNTYPE).availableSizes();
    std::sort(document.begin(), document.end(),
              [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(document, QList<QSize>({QSize(16, 16), QSize(32, 32)}));
    EXPECT_TRUE(res::icon(IDD_ABOUTBOX).isNull());
}

TEST_F(Icons, MainIconIsRedBandOnBlack) {
    const QImage img = image(IDR_MAINFRAME, 32);
    ASSERT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(31, 31), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(0, 31), QColor(Qt::red));   // lower left
    EXPECT_EQ(img.pixelColor(31, 0), QColor(Qt::red));   // upper right
    EXPECT_EQ(img.pixelColor(8, 8), QColor(Qt::white));  // upper arrow's shaft
}

// A white page with red letters across its top, in both sizes.
TEST_F(Icons, DocumentIconIsAPage) {
    for (int size : {16, 32}) {
        const QImage img = image(IDR_QNTYPE, size);
        ASSERT_EQ(img.size(), QSize(size, size));
        int red = 0;
        for (int y = 0; y < size / 2; ++y)
            for (int x = 0; x < size; ++x)
                red += img.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_GT(red, 10) << size;
        EXPECT_EQ(img.pixelColor(size / 2, size - 2), QColor(Qt::white)) << size;
    }
}

}  // namespace
