// Document windows in the window area: cascading, minimising, and the keys that close and
// switch them.
#include <QApplication>
#include <QMdiArea>
#include <QScreen>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTest>

#include "fixtures.h"
#include "framework/mdichild.h"
#include "richedit/richtextedit.h"
#include "res/resource.h"

namespace {

class WindowsTest : public EditorTest {
protected:
    // The main window at a working size with `count` document windows, the last one active.
    void openWindows(int count)
    {
        ASSERT_TRUE(start());
        mainFrame()->resize(1100, 800);
        mainFrame()->show();
        for (int i = 1; i < count; ++i) app->onFileNew();
        settle();
        ASSERT_EQ(mainFrame()->childFrames().size(), count);
    }
    QMdiArea* area() const { return mainFrame()->mdiArea(); }
};

TEST_F(WindowsTest, CascadedWindowsKeepAWorkingSizeAndEveryTitleBarShows)
{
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
        for (int above = i + 1; above < stack.size(); ++above) shown -= stack[above]->geometry();
        EXPECT_FALSE(shown.isEmpty());
    }
    EXPECT_EQ(stack.back(), area()->activeSubWindow());
}

TEST_F(WindowsTest, AMinimisedWindowNoLongerTakesWhatIsTyped)
{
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

TEST_F(WindowsTest, CtrlF4ClosesTheActiveWindowAndCtrlF6GoesToTheNext)
{
    openWindows(3);
    const QList<fw::ChildFrame*> frames = mainFrame()->childFrames();
    QApplication::setActiveWindow(mainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainFrame()));
    // Typed where the keyboard is, the active window's text: no other shortcut of the same keys
    // (a sub-window's own system menu) may take them.
    auto press = [](QKeyCombination keys) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return false;
        QTest::keyClick(focus, keys.key(), keys.keyboardModifiers());
        settle();
        return true;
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

// What a window a quarter the width of the toolbar and buttons shows (a high-density screen
// of few logical pixels): the bands go to rows of their own, each with all its buttons; with
// room again they share one row.
TEST_F(WindowsTest, EveryBarShowsAllItsButtonsHoweverNarrowTheWindow)
{
    ASSERT_TRUE(start());
    CMainFrame* frame = mainFrame();
    auto everyButtonShows = [frame] {
        for (QAction* a : frame->m_wndToolBar.actions())
            if (!a->isSeparator() && !frame->m_wndToolBar.widgetForAction(a)->isVisible())
                return false;
        for (int id : {IDC_COMPRESS, IDC_UNCOMPRESS})
            if (!frame->m_wndDlgBar.control(id)->isVisibleTo(frame)) return false;
        return true;
    };
    const int bands =
        frame->m_wndToolBar.sizeHint().width() + frame->m_wndDlgBar.sizeHint().width();
    frame->resize(bands * 3 / 4, 500);
    settle();
    EXPECT_TRUE(frame->toolBarBreak(&frame->m_wndDlgBar));
    EXPECT_TRUE(everyButtonShows());
    frame->resize(bands + 100, 500);
    settle();
    EXPECT_FALSE(frame->toolBarBreak(&frame->m_wndDlgBar));
    EXPECT_TRUE(everyButtonShows());
}

// A window left larger than the screen (or partly off it) by a run on another screen opens
// inside the screen.
TEST_F(WindowsTest, TheMainWindowOpensInsideTheScreen)
{
    ASSERT_TRUE(start());
    const QRect screen = mainFrame()->screen()->availableGeometry();
    mainFrame()->setGeometry(-300, -200, screen.width() * 3, screen.height() * 3);
    ASSERT_TRUE(mainFrame()->close());  // where the window was is kept for the next start
    app->exitInstance();
    delete app->mainWindow();
    settle();
    app.reset();
    ASSERT_TRUE(start());
    EXPECT_TRUE(screen.contains(mainFrame()->frameGeometry()))
        << mainFrame()->frameGeometry().x() << "," << mainFrame()->frameGeometry().y() << " "
        << mainFrame()->frameGeometry().width() << "x" << mainFrame()->frameGeometry().height();
}

}  // namespace
