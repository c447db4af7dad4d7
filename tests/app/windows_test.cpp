// Document windows in the window area: cascading, minimising, and the keys that close and
// switch them.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTest>

#include "fixtures.h"
#include "framework/childframe.h"
#include "richedit/richtextedit.h"
#include "res/resource.h"

namespace {

class WindowsTest : public EditorTest {
protected:
    // The main window at a working size with `count` document windows, the last one active.
    void openWindows(int count) {
        ASSERT_TRUE(start());
        mainFrame()->resize(1100, 800);
        mainFrame()->show();
        for (int i = 1; i < count; ++i) app->onFileNew();
        settle();
        ASSERT_EQ(mainFrame()->childFrames().size(), count);
    }
    QMdiArea* area() const { return mainFrame()->mdiArea(); }
};

TEST_F(WindowsTest, CascadedWindowsKeepAWorkingSizeAndEveryTitleBarShows) {
    openWindows(4);
    // One starts maximised: cascading brings it back among the others.
    area()->subWindowList().front()->showMaximized();
    ASSERT_TRUE(mainFrame()->executeCommand(ID_WINDOW_CASCADE));
    const QRect room = area()->viewport()->rect();
    const QList<QMdiSubWindow*> stack = area()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 4);
    for (int i = 0; i < stack.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect frame = stack[i]->geometry();
        EXPECT_FALSE(stack[i]->isMaximized());
        EXPECT_GE(frame.width(), room.width() * 2 / 3 - 1);
        EXPECT_GE(frame.height(), room.height() * 2 / 3 - 1);
        EXPECT_TRUE(room.contains(frame));
        // A point of its title bar that no window above it covers.
        const int titleHeight = stack[i]->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const QRect title(frame.topLeft(), QSize(frame.width(), titleHeight));
        QRegion shown(title);
        for (int above = i + 1; above < stack.size(); ++above)
            shown -= stack[above]->geometry();
        EXPECT_FALSE(shown.isEmpty());
    }
    EXPECT_EQ(stack.back(), area()->activeSubWindow());
}

TEST_F(WindowsTest, AMinimisedWindowNoLongerTakesWhatIsTyped) {
    openWindows(2);
    fw::ChildFrame* first = mainFrame()->childFrames()[0];
    fw::ChildFrame* second = mainFrame()->childFrames()[1];
    ASSERT_EQ(mainFrame()->activeChildFrame(), second);
    second->showMinimized();
    settle();
    EXPECT_EQ(mainFrame()->activeChildFrame(), first);

    first->showMinimized();  // none left to take over: no text has the focus
    settle();
    for (fw::ChildFrame* frame : {first, second}) {
        auto* view = qobject_cast<CQnView*>(frame->view());
        EXPECT_FALSE(view->editor()->hasFocus());
    }
}

TEST_F(WindowsTest, CtrlF4ClosesTheActiveWindowAndCtrlF6GoesToTheNext) {
    openWindows(3);
    const QList<fw::ChildFrame*> frames = mainFrame()->childFrames();
    auto press = [this](QKeyCombination keys) {
        for (QAction* action : mainFrame()->actions())
            if (action->shortcut() == QKeySequence(keys) && action->isEnabled()) {
                action->trigger();
                settle();
                return true;
            }
        return false;
    };
    ASSERT_EQ(mainFrame()->activeChildFrame(), frames[2]);
    ASSERT_TRUE(press(Qt::CTRL | Qt::Key_F6));
    EXPECT_EQ(mainFrame()->activeChildFrame(), frames[0]);
    ASSERT_TRUE(press(Qt::CTRL | Qt::SHIFT | Qt::Key_F6));
    EXPECT_EQ(mainFrame()->activeChildFrame(), frames[2]);
    ASSERT_TRUE(press(Qt::CTRL | Qt::Key_F4));
    EXPECT_EQ(mainFrame()->childFrames().size(), 2);
    EXPECT_FALSE(mainFrame()->childFrames().contains(frames[2]));
    EXPECT_TRUE(messages.isEmpty());  // nothing typed, nothing to save
}

}  // namespace
