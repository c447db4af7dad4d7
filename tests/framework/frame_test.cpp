// The main frame: menus that follow the active window, title, bars, window commands, the
// in-place menu merge, and closing with modified documents.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTimer>

#include <QFile>
#include <QMdiArea>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>

#include "fixtures.h"
#include "framework/commandupdater.h"
#include "framework/menus.h"
#include "framework/messagebox.h"
#include "res/resources.h"

using namespace fw;

namespace {
// The texts keep their & markers, in menu bar order, so one comparison checks both the choice of
// menus and their order.
QStringList menuTitles(const MainFrame& frame)
{
    QStringList titles;
    for (QAction* a : frame.menuBarActions()) titles << a->text();
    return titles;
}

// Closed windows and failed frames are deleted later; this carries out those deletions at once.
void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
}  // namespace

// Runs the editor with its main frame loaded but not shown. Prompts are recorded and answered with
// Cancel unless a test changes answer, so a document is not dropped by accident. The presenter is
// restored in TearDown(), because it captures the fixture.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = setMessagePresenter([this](const Message& m) {
            prompts << m.text;
            return answer;
        });
        frame = app.start();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override { setMessagePresenter(previous); }
    TestApp app;
    TestMainFrame* frame = nullptr;
    MessagePresenter previous;
    QStringList prompts;
    int answer = IDCANCEL;
};

TEST_F(FrameTest, MenuBarAndTitleFollowTheActiveDocumentWindow)
{
    // Without a document the frame shows its own short menu. The first document window brings the
    // template's menu, with Edit and Window added.
    EXPECT_EQ(menuTitles(*frame), (QStringList{"&File", "&View", "&Help"}));
    EXPECT_EQ(frame->windowTitle(), "Qn editor");
    app.onFileNew();
    EXPECT_EQ(menuTitles(*frame), (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));
    EXPECT_EQ(frame->windowTitle(), "Qn editor - Qn1");
    app.onFileNew();
    EXPECT_EQ(frame->windowTitle(), "Qn editor - Qn2");
    // The cache key of a null icon is 0, so this checks that the child window has an icon.
    EXPECT_EQ(frame->activeChildFrame()->windowIcon().cacheKey() != 0, true);

    // New Window numbers the windows of one document.
    frame->executeCommand(ID_WINDOW_NEW);
    // One window for Qn1 and two for Qn2. The second window of Qn2 is active, hence the :2 in the
    // title.
    EXPECT_EQ(frame->childFrames().size(), 3);
    EXPECT_EQ(frame->windowTitle(), "Qn editor - Qn2:2");
    app.closeAllDocuments();
    flush();
    EXPECT_EQ(menuTitles(*frame), (QStringList{"&File", "&View", "&Help"}));
    EXPECT_EQ(frame->windowTitle(), "Qn editor");
}

TEST_F(FrameTest, BarsHaveTheirIdsBandsAndPanes)
{
    EXPECT_EQ(frame->controlBar(AFX_IDW_TOOLBAR), &frame->toolBar);
    EXPECT_EQ(frame->controlBar(AFX_IDW_DIALOGBAR), &frame->dialogBar);
    EXPECT_EQ(frame->controlBar(AFX_IDW_REBAR), &frame->rebar);
    EXPECT_EQ(frame->controlBar(AFX_IDW_STATUS_BAR), &frame->statusBar);
    // The bands stand in the order in which the frame added them to the rebar.
    ASSERT_EQ(frame->rebar.bands().size(), 2);
    EXPECT_EQ(frame->rebar.bands()[0], &frame->toolBar);
    EXPECT_EQ(frame->rebar.bands()[1], &frame->dialogBar);
    EXPECT_TRUE(frame->toolBar.isMovable());  // the gripper
    EXPECT_EQ(frame->toolBarArea(&frame->dialogBar), Qt::TopToolBarArea);
    EXPECT_FALSE(frame->toolBarBreak(&frame->dialogBar));  // one row

    // Eleven items: eight buttons and three separators, with tooltip and prompt.
    EXPECT_EQ(frame->toolBar.actions().size(), 11);
    QAction* newFile = frame->toolBar.buttonFor(ID_FILE_NEW);
    // One string resource serves both texts: the part before the line break is the status bar
    // prompt and the part after it is the tooltip.
    EXPECT_EQ(newFile->toolTip(), res::string(ID_FILE_NEW).section('\n', 1));
    EXPECT_EQ(newFile->statusTip(), res::string(ID_FILE_NEW).section('\n', 0, 0));

    ASSERT_EQ(frame->statusBar.indicatorCount(), 4);
    EXPECT_EQ(frame->statusBar.indicatorId(0), ID_SEPARATOR);
    EXPECT_EQ(frame->statusBar.indicatorId(3), ID_INDICATOR_SCRL);
    EXPECT_EQ(frame->statusBar.messageText(), "Ready");
    frame->statusBar.showMessage("Create a new document");
    EXPECT_EQ(frame->statusBar.messageText(), "Create a new document");
    // Clearing a message brings back the idle text instead of leaving the pane empty.
    frame->statusBar.clearMessage();
    EXPECT_EQ(frame->statusBar.messageText(), "Ready");
    // No X server here: the lock state cannot be known, so the indicators are blank.
    EXPECT_EQ(frame->statusBar.indicatorText(ID_INDICATOR_CAPS), "");
}

TEST_F(FrameTest, ViewMenuTogglesTheBarsAndChecksThem)
{
    // The menu is found through a command it contains, so the test does not depend on its title or
    // position.
    QMenu* view = findPopup(frame->menus(IDR_MAINFRAME), ID_VIEW_TOOLBAR);
    ASSERT_NE(view, nullptr);
    QAction* toolbar = findEntry(view, ID_VIEW_TOOLBAR);
    // The menu is never opened here, so its check marks are brought up to date by hand. The same
    // call is needed again after the command, or the action would keep its old state.
    frame->commandUpdater().updateMenu(view);
    EXPECT_TRUE(toolbar->isChecked());
    frame->executeCommand(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(frame->toolBar.isHidden());
    frame->commandUpdater().updateMenu(view);
    EXPECT_FALSE(toolbar->isChecked());
    frame->executeCommand(ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(frame->statusBar.isHidden());
    frame->executeCommand(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(frame->toolBar.isHidden());
}

// Takes away one resource at a time. Bar creation then fails, onCreate() returns -1 and
// loadFrame() gives false.
TEST_F(FrameTest, MissingBarResourcesMakeTheFrameFail)
{
    for (res::Kind kind : {res::Kind::ToolBar, res::Kind::Dialog, res::Kind::Bitmap}) {
        res::setHiddenForTesting(kind, IDR_MAINFRAME, true);
        auto* other = new TestMainFrame;
        EXPECT_FALSE(other->loadFrame(IDR_MAINFRAME)) << int(kind);
        // Shown again before the next pass, so each pass lacks one resource and later tests find
        // them all.
        res::setHiddenForTesting(kind, IDR_MAINFRAME, false);
        flush();  // the failed frame deletes itself
    }
}

TEST_F(FrameTest, InPlaceMenusGoBetweenTheContainerGroups)
{
    app.onFileNew();
    // These menus live on the stack, so the frame may borrow them but must not delete them.
    // restoreMenus() takes them out of the menu bar before they go out of scope.
    QMenu edit("Server Edit"), object("Server Object"), help("Server Help");
    ASSERT_TRUE(frame->activateInPlaceMenus({{&edit}, {&object}, {&help}}));
    // File and Window come from the container's menu. The server's first two groups go between
    // them and its third follows Window, while the ordinary Edit, View and Help are gone until
    // restoreMenus().
    EXPECT_EQ(menuTitles(*frame),
              (QStringList{"&File", "Server Edit", "Server Object", "&Window", "Server Help"}));
    EXPECT_FALSE(frame->toolBar.isHidden());  // the rebar does not hide in place
    EXPECT_FALSE(frame->dialogBar.isHidden());
    frame->restoreMenus();
    EXPECT_EQ(menuTitles(*frame), (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));

    // A rebar left with CBRS_HIDE_INPLACE hides both bands, and brings them back.
    frame->rebar.setBarStyle(frame->rebar.barStyle() | CBRS_HIDE_INPLACE);
    ASSERT_TRUE(frame->activateInPlaceMenus({{&edit}, {&object}, {&help}}));
    EXPECT_TRUE(frame->toolBar.isHidden());
    EXPECT_TRUE(frame->dialogBar.isHidden());
    // The status bar is not a band of the rebar, so hiding the rebar's bands leaves it visible.
    EXPECT_FALSE(frame->statusBar.isHidden());
    frame->restoreMenus();
    EXPECT_FALSE(frame->toolBar.isHidden());
    EXPECT_FALSE(frame->dialogBar.isHidden());
}

TEST_F(FrameTest, ClosingAsksForEachModifiedDocumentAndCancelKeepsAll)
{
    app.onFileNew();
    // A new document becomes the active one, so each is picked up right after it is made.
    Document* first = frame->activeDocument();
    app.onFileNew();
    Document* second = frame->activeDocument();
    first->setModified();
    second->setModified();

    // Cancel at the first prompt stops the whole close: Qn2 is never asked about, and both
    // documents stay open.
    answer = IDCANCEL;
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(prompts, (QStringList{"Save changes to Qn1?"}));
    EXPECT_EQ(app.documents().size(), 2);

    prompts.clear();
    // No discards the changes but still lets the close go on, so each modified document gets its
    // own prompt, in the order of creation.
    answer = IDNO;
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(prompts, (QStringList{"Save changes to Qn1?", "Save changes to Qn2?"}));
    EXPECT_TRUE(app.documents().isEmpty());
}

TEST_F(FrameTest, BarVisibilityAndGeometryComeBackNextTime)
{
    frame->resize(700, 500);
    frame->executeCommand(ID_VIEW_TOOLBAR);
    frame->executeCommand(ID_VIEW_STATUS_BAR);
    ASSERT_TRUE(frame->close());
    // The old frame is destroyed before the new one is made, so visibility and size cannot be
    // taken from a living window.
    delete frame;
    app.frame = nullptr;

    auto* next = new TestMainFrame;
    // Handing the new frame to the application lets its destructor delete it.
    app.frame = next;
    ASSERT_TRUE(next->loadFrame(IDR_MAINFRAME));
    EXPECT_TRUE(next->toolBar.isHidden());
    EXPECT_TRUE(next->statusBar.isHidden());
    // This bar was not toggled, so visibility is kept for each bar separately.
    EXPECT_FALSE(next->dialogBar.isHidden());
    EXPECT_EQ(next->size(), QSize(700, 500));
}

TEST_F(FrameTest, FilesDroppedOnTheWindowOpen)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("dropped.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("dropped");
    file.close();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file.fileName())});
    QMimeData text;
    text.setText("not a file");
    // Plain text carries no file URLs, so the drop is refused and the count below includes just
    // the dropped file.
    EXPECT_FALSE(frame->openDroppedFiles(&text));
    EXPECT_TRUE(frame->openDroppedFiles(&mime));
    ASSERT_EQ(app.documents().size(), 1);
    EXPECT_EQ(app.documents().front()->title(), "dropped.txt");
}

// Print Preview closes with its own Close button, whose prompt is the resource's.
TEST_F(FrameTest, PrintPreviewHasACloseButton)
{
    app.onFileNew();
    auto* view = qobject_cast<TestView*>(frame->activeView());
    ASSERT_NE(view, nullptr);
    QString statusTip, toolTip;
    bool closed = false;
    // The preview blocks in its own event loop, so the check is queued beforehand and runs while
    // the dialog is the active modal widget. The texts are copied out because the dialog may be
    // gone once onFilePrintPreview() returns.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        QAction* close = preview ? preview->findChild<QAction*>("previewClose") : nullptr;
        if (!close) {
            if (preview) preview->reject();  // the test fails below, without hanging
            return;
        }
        statusTip = close->statusTip();
        toolTip = close->toolTip();
        close->trigger();
        closed = true;
    });
    view->onFilePrintPreview();
    // Stays false if the dialog or its button was not found.
    EXPECT_TRUE(closed);
    EXPECT_EQ(statusTip, "Close the print preview");
    EXPECT_EQ(toolTip, "Close Preview");
}
