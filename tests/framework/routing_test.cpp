// Command routing through the maps and the route, and the idle update that follows from it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

#include "fixtures.h"
#include "framework/commandroute.h"
#include "framework/commandupdater.h"
#include "framework/menus.h"

using namespace fw;

namespace {
// Targets with small command maps log which handler ran by appending to a calls string, and the
// plain tests push ids through handleCommand and CommandRoute and compare that string. The fixture
// tests start a whole application instead, send ids through its main frame, and read the enabled
// state of dialog bar, toolbar, menu and accelerator entries after an update pass. Without an
// active document the document commands must fail or be disabled; opening one turns them on, and
// closing it turns them off again.
struct Base : CommandTarget {
    FW_DECLARE_COMMAND_MAP()
    void one() { calls += "base1 "; }
    // The handler is given the id, so one map entry serves the whole range and the log still tells
    // which command came: 11 leaves "range11 ".
    void range(int id) { calls += "range" + std::to_string(id) + " "; }
    std::string calls;
};
// clang-format off
FW_BEGIN_COMMAND_MAP(Base, CommandTarget)
    onCommand<&Base::one>(1),
    onCommandRange<&Base::range>(10, 12),
FW_END_COMMAND_MAP()
// clang-format on

struct Derived : Base {
    FW_DECLARE_COMMAND_MAP()
    void one() { calls += "derived1 "; }
    void two() { calls += "derived2 "; }
    // The check mark is set whatever allowTwo says, so a test can tell that this handler ran even
    // when the command comes out disabled.
    void updateTwo(CommandUpdate& u)
    {
        u.enable(allowTwo);
        u.setCheck(true);
    }
    bool allowTwo = false;
};
// clang-format off
FW_BEGIN_COMMAND_MAP(Derived, Base)
    onCommand<&Derived::one>(1),
    onCommand<&Derived::two>(2),
    onUpdate<&Derived::updateTwo>(2),
FW_END_COMMAND_MAP()
// clang-format on
}  // namespace

TEST(CommandMap, DerivedEntriesComeFirstAndTheChainReachesTheBase)
{
    Derived d;
    // Id 1 is in both maps but logs only "derived1 ", so the search stops at the first match. Id
    // 11 is found only by going on to Base's range, and 13 lies outside 10 to 12, so it must come
    // back unhandled.
    EXPECT_TRUE(d.handleCommand(1));
    EXPECT_TRUE(d.handleCommand(11));
    EXPECT_TRUE(d.handleCommand(2));
    EXPECT_FALSE(d.handleCommand(13));
    EXPECT_EQ(d.calls, "derived1 range11 derived2 ");
}

TEST(CommandRoute, FirstTargetThatHandlesWinsAndUpdateHandlersDecide)
{
    Derived first;
    Base second;
    // Base stands before Derived here, so the order of the route decides who gets id 1, not which
    // class is the more derived.
    const CommandRoute route({&second, &first});
    EXPECT_TRUE(route.execute(1));
    EXPECT_EQ(second.calls, "base1 ");
    EXPECT_EQ(first.calls, "");
    EXPECT_FALSE(route.execute(99));

    // With no update handler, handled means enabled; an update handler overrides it.
    CommandUpdate one(1), missing(99), two(2);
    route.update(one);
    route.update(missing);
    // Base has no entry for 2, so the route passes it by and Derived::updateTwo answers: disabled
    // because allowTwo is still false, yet checked.
    route.update(two);
    EXPECT_TRUE(one.enabled());
    EXPECT_FALSE(missing.enabled());
    EXPECT_FALSE(two.enabled());
    EXPECT_TRUE(two.checked());
    first.allowTwo = true;
    // A new CommandUpdate is used because the first one already holds the state of the earlier
    // pass.
    CommandUpdate twoAgain(2);
    route.update(twoAgain);
    EXPECT_TRUE(twoAgain.enabled());
}

class RoutingTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use app.frame
    // without checking it again.
    void SetUp() override { ASSERT_NE(app.start(), nullptr); }
    TestApp app;
};

TEST_F(RoutingTest, ButtonCommandsReachTheDocumentOnlyWhileOneIsActive)
{
    TestMainFrame* frame = app.frame;
    // With no document open the button command finds no handler, while About is still handled.
    EXPECT_FALSE(frame->executeCommand(IDC_COMPRESS));
    EXPECT_TRUE(frame->executeCommand(ID_APP_ABOUT));
    EXPECT_EQ(app.aboutShown, 1);

    app.onFileNew();
    auto* doc = dynamic_cast<TestDoc*>(frame->activeDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(frame->executeCommand(IDC_COMPRESS));
    EXPECT_TRUE(frame->executeCommand(IDC_UNCOMPRESS));
    EXPECT_EQ(doc->compressed, 1);
    EXPECT_EQ(doc->uncompressed, 1);

    doc->onCloseDocument();
    // No event loop runs in the test, so deferred deletions have to be delivered by hand before
    // the frame is asked for its active child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->activeChildFrame(), nullptr);
    EXPECT_FALSE(frame->executeCommand(IDC_COMPRESS));
}

TEST_F(RoutingTest, IdleUpdateEnablesWhatTheRouteHandles)
{
    TestMainFrame* frame = app.frame;
    QWidget* compress = frame->dialogBar.control(IDC_COMPRESS);
    QWidget* uncompress = frame->dialogBar.control(IDC_UNCOMPRESS);
    QAction* save = frame->toolBar.buttonFor(ID_FILE_SAVE);
    QAction* newFile = frame->toolBar.buttonFor(ID_FILE_NEW);
    QAction* cut = frame->toolBar.buttonFor(ID_EDIT_CUT);
    ASSERT_TRUE(compress && uncompress && save && newFile && cut);

    struct Expect {
        bool compress, save, newFile, cut;
    };
    // Runs the update pass directly instead of waiting for idle time. Both buttons are compared
    // with e.compress, since they must change together.
    auto check = [&](Expect e) {
        frame->commandUpdater().updateNow();
        EXPECT_EQ(compress->isEnabled(), e.compress);
        EXPECT_EQ(uncompress->isEnabled(), e.compress);
        EXPECT_EQ(save->isEnabled(), e.save);
        EXPECT_EQ(newFile->isEnabled(), e.newFile);
        EXPECT_EQ(cut->isEnabled(), e.cut);  // nothing on the route handles Cut
    };
    check({false, false, true, false});
    app.onFileNew();
    check({true, true, true, false});
    frame->activeDocument()->onCloseDocument();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    check({false, false, true, false});
}

TEST_F(RoutingTest, MenusAndAcceleratorsFollowTheRouteToo)
{
    TestMainFrame* frame = app.frame;
    app.onFileNew();
    QMenu* file = findPopup(frame->menus(IDR_QNTYPE), ID_FILE_SAVE);
    ASSERT_NE(file, nullptr);
    QMenu* edit = findPopup(frame->menus(IDR_QNTYPE), ID_EDIT_CUT);
    ASSERT_NE(edit, nullptr);
    frame->commandUpdater().updateMenu(file);
    frame->commandUpdater().updateMenu(edit);
    EXPECT_TRUE(findEntry(file, ID_FILE_SAVE)->isEnabled());
    EXPECT_TRUE(findEntry(file, ID_FILE_PRINT)->isEnabled());
    EXPECT_FALSE(findEntry(edit, ID_EDIT_CUT)->isEnabled());  // nothing here handles Cut

    // Ctrl+S is an accelerator of its own, enabled by the idle pass.
    QAction* ctrlS = nullptr;
    // The accelerator is found by its key among the frame's own actions; ctrlS stays null if none
    // has that shortcut.
    for (QAction* a : frame->actions())
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_S)) ctrlS = a;
    ASSERT_NE(ctrlS, nullptr);
    frame->commandUpdater().updateNow();
    EXPECT_TRUE(ctrlS->isEnabled());
    frame->activeDocument()->onCloseDocument();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A second pass is run after the close, and with no document left to save the shortcut must
    // end up disabled.
    frame->commandUpdater().updateNow();
    EXPECT_FALSE(ctrlS->isEnabled());
}
