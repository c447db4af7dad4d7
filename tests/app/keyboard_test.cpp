// Every document window and button from the keyboard: Ctrl+F6 and Ctrl+Shift+F6 through all
// windows, minimised ones included; the Window menu restoring what it chooses; a minimised
// window taking no keys; Alt+- for a window's system menu; and the key between a document's
// text and the button bar. The text's formatting keys reach the text in the editor's windows.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include "fixtures.h"
#include "framework/mdichild.h"
#include "framework/menus.h"
#include "richedit/richtextedit.h"
#include "res/resource.h"

namespace {

class KeyboardTest : public EditorTest {
protected:
    // a, b and c open, c minimised (b takes over), the main window active.
    void openThreeWithTheLastMinimised()
    {
        ASSERT_TRUE(start());
        mainFrame()->resize(1100, 800);
        mainFrame()->show();
        app->onFileNew();
        app->onFileNew();
        settle();
        QApplication::setActiveWindow(mainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainFrame()));
        frames = mainFrame()->childFrames();
        ASSERT_EQ(frames.size(), 3);
        frames[2]->showMinimized();
        settle();
        ASSERT_EQ(mainFrame()->activeChildFrame(), frames[1]);
    }
    // Typed where the keyboard is.
    static void press(QKeyCombination keys)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, keys.key(), keys.keyboardModifiers());
        settle();
    }
    richedit::RichTextEdit* editorOf(fw::ChildFrame* frame) const
    {
        return qobject_cast<CQnView*>(frame->view())->editor();
    }

    QList<fw::ChildFrame*> frames;
};

TEST_F(KeyboardTest, CtrlF6AndCtrlShiftF6ReachEveryWindowAndRestoreAMinimisedOne)
{
    openThreeWithTheLastMinimised();
    const struct {
        QKeyCombination keys;
        int reached;
    } steps[] = {
        {Qt::CTRL | Qt::Key_F6, 2},
        {Qt::CTRL | Qt::Key_F6, 0},
        {Qt::CTRL | Qt::Key_F6, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_F6, 0},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_F6, 2},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_F6, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << QKeySequence(step.keys).toString().toStdString()
                                        << " to window " << step.reached);
        press(step.keys);
        EXPECT_EQ(mainFrame()->activeChildFrame(), frames[step.reached]);
        EXPECT_FALSE(frames[step.reached]->isMinimized());
    }
}

TEST_F(KeyboardTest, AMinimisedWindowTakesNoKeysUntilTheWindowMenuRestoresIt)
{
    openThreeWithTheLastMinimised();
    richedit::RichTextEdit* hidden = editorOf(frames[2]);
    EXPECT_FALSE(hidden->isEnabled());  // out of the Tab chain: no focus, no typing
    hidden->setFocus();
    EXPECT_FALSE(hidden->hasFocus());
    // Window, 3: the third window, restored.
    QMenu* window = fw::findPopup(mainFrame()->menuBarActions(), ID_WINDOW_CASCADE);
    ASSERT_NE(window, nullptr);
    emit window->aboutToShow();
    QAction* third = nullptr;
    for (QAction* a : window->actions())
        if (a->text().startsWith(QLatin1String("&3 "))) third = a;
    ASSERT_NE(third, nullptr);
    third->trigger();
    settle();
    EXPECT_EQ(mainFrame()->activeChildFrame(), frames[2]);
    EXPECT_FALSE(frames[2]->isMinimized());
    EXPECT_TRUE(hidden->isEnabled());
}

TEST_F(KeyboardTest, AltMinusOpensTheActiveWindowsSystemMenu)
{
    openThreeWithTheLastMinimised();
    press(Qt::ALT | Qt::Key_Minus);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, frames[1]->systemMenu());
    popup->close();
}

TEST_F(KeyboardTest, OneKeyGoesFromTheTextToTheButtonBarAndBack)
{
    openThreeWithTheLastMinimised();
    richedit::RichTextEdit* text = editorOf(frames[1]);
    text->setFocus();
    ASSERT_TRUE(text->hasFocus());
    press(fw::MainFrame::kButtonBarKey);
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(mainFrame()->m_wndDlgBar.isAncestorOf(button));
    press(fw::MainFrame::kButtonBarKey);
    EXPECT_TRUE(text->hasFocus());
}

TEST_F(KeyboardTest, FormattingKeysReachTheTextOfADocumentWindow)
{
    ASSERT_TRUE(start());
    mainFrame()->show();
    QApplication::setActiveWindow(mainFrame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainFrame()));
    setText("plain words");
    richedit::RichTextEdit* text = activeView()->editor();
    text->setFocus();
    text->selectAll();
    for (QKeyCombination keys : {Qt::CTRL | Qt::Key_B, Qt::CTRL | Qt::Key_E}) press(keys);
    QTextCursor inside(text->document());
    inside.setPosition(3);
    EXPECT_EQ(inside.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(text->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_TRUE(activeDocument()->isModified());

    // Ctrl+Z (the Edit menu's) takes a step back; Ctrl+Y and Ctrl+Shift+Z both redo it.
    const auto bold = [&] { return inside.charFormat().fontWeight() == QFont::Bold; };
    for (QKeyCombination redo : {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}) {
        SCOPED_TRACE(QKeySequence(redo).toString().toStdString());
        press(Qt::CTRL | Qt::Key_Z);  // the centring
        press(Qt::CTRL | Qt::Key_Z);  // the bold
        EXPECT_FALSE(bold());
        press(redo);
        EXPECT_TRUE(bold());
        press(redo);
        EXPECT_EQ(text->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);
    }
}

}  // namespace
