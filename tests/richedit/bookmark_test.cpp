// A link to a bookmark (HYPERLINK \l "name") goes to the bookmark's text.
#include <gtest/gtest.h>

#include <QTest>

#include "fixtures.h"
#include "richedit/richtextedit.h"
#include "rtf/rtf.h"

namespace richedit::test {
namespace {

TEST(Bookmarks, CtrlClickOnALinkGoesToItsBookmark)
{
    RichTextEdit edit;
    // The link opens the document and the bookmark lies three paragraphs further on, so the caret
    // can't be at the target by chance.
    ASSERT_TRUE(rtf::read(
        R"({\rtf1 {\field{\*\fldinst HYPERLINK \\l "far"}{\fldrslt go there}}\par)"
        R"(\pard filler\par\pard filler\par\pard x{\*\bkmkstart far}target{\*\bkmkend far}})",
        *edit.document()));
    EXPECT_FALSE(edit.goToBookmark("nowhere"));
    edit.resize(400, 300);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const QRect link = edit.cursorRect(QTextCursor(edit.document()));
    // The rectangle is that of the caret before the first letter. Four pixels to the right puts
    // the click on the link's text instead of its edge.
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      link.center() + QPoint(4, 0));
    const int target = edit.document()->toPlainText().indexOf("target");
    EXPECT_EQ(edit.textCursor().position(), target);
}

}  // namespace
}  // namespace richedit::test
