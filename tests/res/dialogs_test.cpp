/*
 * Checks dialog templates against literal values. Each test looks up a template by id, stops if it
 * is null, compares the frame and font itself, then hands the template to a shared helper that
 * walks the controls in order, so swapped controls fail as well.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <cstring>

#include "res/resources.h"

namespace {

struct ExpectedControl {
    res::DialogControl::Kind kind;
    int id;
    const char* text;
    int iconId, x, y, cx, cy;
    std::uint32_t style;
};

void expectControls(const res::DialogTemplate& d, const std::vector<ExpectedControl>& expected)
{
    // Equal sizes make indexing both lists with i valid. A mismatch returns from this helper only;
    // the calling test goes on.
    ASSERT_EQ(d.controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const res::DialogControl& c = d.controls[i];
        const ExpectedControl& e = expected[i];
        SCOPED_TRACE(testing::Message() << "dialog " << d.id << " control " << i);
        EXPECT_EQ(c.kind, e.kind);
        EXPECT_EQ(c.id, e.id);
        // An icon's text is not compared, so the empty string in its expected row is only filler.
        if (c.kind != res::DialogControl::Icon) {
            EXPECT_STREQ(c.text, e.text);
        }
        EXPECT_EQ(c.iconId, e.iconId);
        EXPECT_EQ(QRect(c.x, c.y, c.cx, c.cy), QRect(e.x, e.y, e.cx, e.cy));
        EXPECT_EQ(c.style, e.style);
    }
}

TEST(Dialogs, AboutBox)
{
    const res::DialogTemplate* d = res::dialog(IDD_ABOUTBOX);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->style, 0x80C800C0u);
    EXPECT_EQ(QRect(d->x, d->y, d->cx, d->cy), QRect(0, 0, 235, 55));
    EXPECT_STREQ(d->caption, "About qn");
    EXPECT_STREQ(d->fontName, "MS Sans Serif");
    EXPECT_EQ(d->fontPoints, 8);
    // Has to come before controls[2] is read: a shorter list would be indexed past its end.
    ASSERT_EQ(d->controls.size(), 4u);
    const char* secondLine = d->controls[2].text;  // ours to choose, but it must say something
    EXPECT_GT(std::strlen(secondLine), 0u);
    using C = res::DialogControl;
    // The third row expects the text just read from the template, so its wording may change while
    // its id, position and style stay fixed.
    expectControls(*d, {
                           {C::Icon, -1, "", 128, 11, 17, 20, 20, 0x50000003},
                           {C::StaticText, -1, "qn 1.0", 0, 40, 10, 119, 8, 0x50020080},
                           {C::StaticText, -1, secondLine, 0, 40, 25, 119, 8, 0x50020000},
                           {C::PushButton, 1, "OK", 0, 178, 7, 50, 14, 0x50030001},
                       });
}

TEST(Dialogs, ButtonBar)
{
    const res::DialogTemplate* d = res::dialog(IDR_MAINFRAME);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->style, 0x40000040u);
    EXPECT_EQ(QRect(d->x, d->y, d->cx, d->cy), QRect(0, 0, 330, 16));
    EXPECT_STREQ(d->fontName, "MS Sans Serif");
    EXPECT_EQ(d->fontPoints, 8);
    using C = res::DialogControl;
    expectControls(*d, {
                           {C::PushButton, 1000, "Compress", 0, 6, 2, 63, 12, 0x50010000},
                           {C::PushButton, 1001, "Uncompress", 0, 71, 2, 63, 12, 0x50010000},
                       });
    EXPECT_EQ(res::dialog(IDR_QNTYPE), nullptr);
}

}  // namespace
