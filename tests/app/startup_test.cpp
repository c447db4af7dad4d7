// Start-up in its order and with its failures, the main window's bars, the button states and
// the About box.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/aboutdialog.h"
#include "app/qncntritem.h"
#include "fixtures.h"
#include "framework/doctemplate.h"
#include "framework/startupservices.h"
#include "res/resources.h"

namespace {

// What had happened by the time the main window first showed.
class ShowWatcher : public QObject {
public:
    // The reference is to the caller's pointer, not to the application in it, so a watcher can be
    // made before start() and still sees what the pointer holds at each event. qApp must already
    // exist.
    explicit ShowWatcher(std::unique_ptr<CQnApp>& app) : m_app(app)
    {
        // A filter on the application object sees the events of other objects too, so the main
        // window need not exist yet.
        qApp->installEventFilter(this);
    }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    int shows = 0;
    QStringList documentsWhenShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter runs before the window handles the event itself, so the documents counted are
        // those open at that moment. A show while the pointer is empty is not counted.
        if (event->type() == QEvent::Show && qobject_cast<CMainFrame*>(watched) && m_app) {
            ++shows;
            // Titles are added at each show: a second show with Qn1 open would leave Qn1 in the
            // list twice.
            for (fw::Document* doc : m_app->documents()) documentsWhenShown << doc->title();
        }
        // False lets the event go on to its receiver; true would swallow it and change the
        // start-up being watched.
        return false;
    }

private:
    std::unique_ptr<CQnApp>& m_app;
};

// Counts the windows Qt itself knows of, independently of app->mainWindow(), so a window left
// behind by a failed start is found even when the application no longer points to it.
int mainFramesAlive()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CMainFrame*>(w)) ++n;
    return n;
}

using StartupTest = EditorTest;

TEST_F(StartupTest, WithNoArgumentTheWindowShowsOnceQn1IsInside)
{
    // Must stand before start(), because the show it counts happens inside that call.
    ShowWatcher watcher(app);
    ASSERT_TRUE(start());
    EXPECT_TRUE(messages.isEmpty());
    CMainFrame* main = mainFrame();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(watcher.shows, 1);
    // Had the window shown before the document was made, this list would be empty although the end
    // state looked the same.
    EXPECT_EQ(watcher.documentsWhenShown, QStringList{"Qn1"});
    EXPECT_EQ(main->windowTitle(), "Qn editor - Qn1");
    EXPECT_EQ(main->frameStyle(), 0x00CF8000u);

    EXPECT_EQ(app->appName(), "qn");
    EXPECT_EQ(QCoreApplication::organizationName(), "Local AppWizard-Generated Applications");
    EXPECT_EQ(app->recentFiles().maxCount(), 4);
    EXPECT_TRUE(fw::compoundDocumentServicesStarted());
    // An assertion rather than an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(app->documentTemplates().size(), 1u);
    const fw::MultiDocTemplate& type = *app->documentTemplates().front();
    EXPECT_EQ(type.resourceId(), IDR_QNTYPE);
    EXPECT_EQ(type.containerResourceId(), IDR_QNTYPE_CNTR_IP);
    EXPECT_NE(activeView(), nullptr);
    EXPECT_NE(dynamic_cast<CChildFrame*>(main->activeChildFrame()), nullptr);
}

TEST_F(StartupTest, AFileNameOpensThatFileInstead)
{
    const QString file = writeFile("letter.txt", "Dear reader,\n");
    ASSERT_TRUE(start({file}));
    // Exactly one document: the named file takes the place of the new Qn1, it does not open beside
    // it. The title checked next is the file name without its folder.
    ASSERT_EQ(app->documents().size(), 1);
    EXPECT_EQ(activeDocument()->title(), "letter.txt");
    EXPECT_EQ(text(), "Dear reader,\n");
    EXPECT_FALSE(activeDocument()->isModified());
}

TEST_F(StartupTest, AFileThatCannotBeOpenedEndsStartUpWithAMessageNamingIt)
{
    const QString missing = path("missing.rtf");
    // The failure shows in three places: start() returns false, one message carries the path as it
    // was given, and the exit status becomes 1.
    EXPECT_FALSE(start({missing}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(missing));
    EXPECT_EQ(app->exitStatus(), 1);
    EXPECT_TRUE(app->documents().isEmpty());
}

// Each turn plants one fault, starts, lifts the fault, checks what is left and clears up, so the
// cases share one fixture without affecting each other.
TEST_F(StartupTest, EachFailureEndsStartUpWithItsMessageOrNone)
{
    struct Case {
        const char* name;
        // Called with true to plant the fault and with false to lift it.
        std::function<void(bool)> fail;
        // The exact list expected; an empty one means that start-up must end silently.
        QStringList messages;
        // Whether the compound document services are running after the failure. They are in the
        // four resource cases, which shows that those resources are needed only after the services
        // have started.
        bool servicesStarted;
    };
    const Case cases[] = {
        {"socket layer",
         [](bool on) { fw::setStartupServiceFailsForTesting(fw::StartupService::SocketLayer, on); },
         {"Windows sockets initialization failed."},
         false},
        {"compound documents",
         [](bool on) {
             fw::setStartupServiceFailsForTesting(fw::StartupService::CompoundDocuments, on);
         },
         {"OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
         false},
        {"toolbar resource",
         [](bool on) { res::setHiddenForTesting(res::Kind::ToolBar, IDR_MAINFRAME, on); },
         {},
         true},
        {"toolbar bitmap",
         [](bool on) { res::setHiddenForTesting(res::Kind::Bitmap, IDR_MAINFRAME, on); },
         {},
         true},
        {"button bar template",
         [](bool on) { res::setHiddenForTesting(res::Kind::Dialog, IDR_MAINFRAME, on); },
         {},
         true},
        {"main menu",
         [](bool on) { res::setHiddenForTesting(res::Kind::Menu, IDR_MAINFRAME, on); },
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is compared whole, so texts from the previous case must go first.
        messages.clear();
        c.fail(true);
        EXPECT_FALSE(start());
        // Lifted before the checks, so the fault cannot reach the next case. The checks are
        // expectations, which do not leave the loop when they fail.
        c.fail(false);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(fw::compoundDocumentServicesStarted(), c.servicesStarted);
        EXPECT_EQ(app->mainWindow(), nullptr);
        // A null mainWindow() alone would not show that a half-built window was destroyed; this
        // count does.
        EXPECT_EQ(mainFramesAlive(), 0);
        EXPECT_TRUE(app->documents().isEmpty());
        app.reset();
        // The services outlast the application object, so dropping app is not enough: left
        // running, they would make the started flag true for the next case whatever its start-up
        // did.
        fw::stopCompoundDocumentServices();
    }
}

TEST_F(StartupTest, TheItemClassIsRegisteredAndTheClassesAreMadeByName)
{
    // Nothing was started in this test, so the lookup by name has to work without a running
    // start-up.
    const fw::RuntimeClass* item = fw::RuntimeClass::find("CQnCntrItem");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->schema, 0u);
    // createObject() hands over a raw pointer, and the smart pointer takes charge of deleting it.
    std::unique_ptr<fw::Object> made(item->createObject());
    auto* cntr = dynamic_cast<CQnCntrItem*>(made.get());
    ASSERT_NE(cntr, nullptr);
    // An item made by name alone is tied to nothing yet: code that creates one this way must
    // expect both pointers to be null.
    EXPECT_EQ(cntr->description(), nullptr);
    EXPECT_EQ(cntr->document(), nullptr);

    for (const fw::RuntimeClass* cls :
         {&CQnDoc::classInfo(), &CQnView::classInfo(), &CChildFrame::classInfo()}) {
        std::unique_ptr<fw::Object> object(cls->createObject());
        EXPECT_NE(object, nullptr) << cls->name;
    }
    // Unlike the three classes above, the main window's class cannot be created from its class
    // information.
    EXPECT_FALSE(CMainFrame::classInfo().isCreatable());
}

TEST_F(StartupTest, TheMainWindowHasItsBarsBandsAndIndicators)
{
    ASSERT_TRUE(start());
    CMainFrame& main = *mainFrame();

    EXPECT_EQ(main.m_wndToolBar.barId(), AFX_IDW_TOOLBAR);
    EXPECT_EQ(main.m_wndDlgBar.barId(), AFX_IDW_DIALOGBAR);
    EXPECT_EQ(main.m_wndReBar.barId(), AFX_IDW_REBAR);
    EXPECT_EQ(main.m_wndStatusBar.barId(), AFX_IDW_STATUS_BAR);

    // Neither the toolbar nor the rebar hides while an object is active in place; the toolbar
    // shows tooltips and prompts.
    EXPECT_EQ(main.m_wndToolBar.barStyle() & fw::CBRS_HIDE_INPLACE, 0u);
    EXPECT_EQ(main.m_wndReBar.barStyle() & fw::CBRS_HIDE_INPLACE, 0u);
    // Comparing with both flags demands both; a test for a nonzero result would pass with just one
    // of them set.
    EXPECT_EQ(main.m_wndToolBar.barStyle() & (fw::CBRS_TOOLTIPS | fw::CBRS_FLYBY),
              fw::CBRS_TOOLTIPS | fw::CBRS_FLYBY);

    // The order counts: the toolbar is the first band and the button bar the second.
    const QList<fw::ControlBar*> bands{&main.m_wndToolBar, &main.m_wndDlgBar};
    EXPECT_EQ(main.m_wndReBar.bands(), bands);

    std::vector<int> buttons;
    for (QAction* a : main.m_wndToolBar.actions()) buttons.push_back(fw::commandId(a));
    // The whole sequence is compared, so a button missing, added or moved against the toolbar
    // resource fails here.
    EXPECT_EQ(buttons, res::toolBar(IDR_MAINFRAME)->items);
    QAction* newButton = main.m_wndToolBar.buttonFor(ID_FILE_NEW);
    ASSERT_NE(newButton, nullptr);
    EXPECT_EQ(newButton->toolTip(), "New");
    EXPECT_EQ(newButton->statusTip(), "Create a new document");
    auto* face = qobject_cast<QToolButton*>(main.m_wndToolBar.widgetForAction(newButton));
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->autoRaise());  // flat

    // The cast gives null if the control is absent or is no button; the assertion below stops the
    // test before either pointer is used.
    auto* compress = qobject_cast<QAbstractButton*>(main.m_wndDlgBar.control(IDC_COMPRESS));
    auto* uncompress = qobject_cast<QAbstractButton*>(main.m_wndDlgBar.control(IDC_UNCOMPRESS));
    ASSERT_TRUE(compress && uncompress);
    EXPECT_EQ(compress->text(), "Compress");
    EXPECT_EQ(uncompress->text(), "Uncompress");

    // Asserted first because the loop below asks for indicators 0 to 3 by position.
    ASSERT_EQ(main.m_wndStatusBar.indicatorCount(), 4);
    std::vector<int> panes;
    for (int i = 0; i < 4; ++i) panes.push_back(main.m_wndStatusBar.indicatorId(i));
    EXPECT_EQ(panes, (std::vector<int>{ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                       ID_INDICATOR_SCRL}));
    EXPECT_EQ(main.m_wndStatusBar.messageText(), "Ready");
}

TEST_F(StartupTest, TheButtonsWorkOnlyWithADocumentWhileAboutAlwaysWorks)
{
    ASSERT_TRUE(start());
    CMainFrame& main = *mainFrame();
    QWidget* compress = main.m_wndDlgBar.control(IDC_COMPRESS);
    QWidget* uncompress = main.m_wndDlgBar.control(IDC_UNCOMPRESS);
    QAction* about = main.m_wndToolBar.buttonFor(ID_APP_ABOUT);

    // Runs the update of the command states at once, so the checks do not depend on when it would
    // next happen by itself.
    main.commandUpdater().updateNow();
    EXPECT_TRUE(compress->isEnabled());
    EXPECT_TRUE(uncompress->isEnabled());
    EXPECT_TRUE(about->isEnabled());

    app->closeAllDocuments();
    // Closing may leave work in the event queue; it is let finish before the states are computed
    // again for a window without documents.
    settle();
    main.commandUpdater().updateNow();
    EXPECT_FALSE(compress->isEnabled());
    EXPECT_FALSE(uncompress->isEnabled());
    EXPECT_TRUE(about->isEnabled());
    // With the last document gone the menu is the main window's own again.
    EXPECT_EQ(main.currentMenuId(), IDR_MAINFRAME);
}

TEST_F(StartupTest, TheAboutBoxIsModalOverTheMainWindowAndClosesEachWay)
{
    ASSERT_TRUE(start());
    struct Way {
        const char* name;
        std::function<void(fw::Dialog&)> close;
        // False closes the documents before the box opens. They are not opened again, so such a
        // way has to come after those that need a document.
        bool withDocument;
    };
    const Way ways[] = {
        {"OK",
         [](fw::Dialog& d) {
             QTest::mouseClick(qobject_cast<QAbstractButton*>(d.control(IDOK)), Qt::LeftButton);
         },
         true},
        {"Escape", [](fw::Dialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, true},
        {"close box", [](fw::Dialog& d) { d.close(); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        if (!way.withDocument) {
            app->closeAllDocuments();
            settle();
        }
        QString caption;
        QWidget* owner = nullptr;
        bool modal = false;
        // Set before the command, which does not return while the box is open: the timer fires
        // inside the box's own event loop, where the box can be inspected and closed.
        QTimer::singleShot(0, [&] {
            auto* box = dynamic_cast<CAboutDialog*>(QApplication::activeModalWidget());
            // With no box, or a different one, the values keep their defaults and the expectations
            // below report it.
            if (!box) return;
            caption = box->windowTitle();
            owner = box->parentWidget();
            modal = box->isModal();
            way.close(*box);
        });
        // Should the box not close, this ends the test instead of hanging it.
        QTimer::singleShot(5000, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        // Returns once the box has closed, so the values taken by the timer are ready to be
        // checked after it.
        ASSERT_TRUE(mainFrame()->executeCommand(ID_APP_ABOUT));
        EXPECT_EQ(caption, "About qn");
        EXPECT_EQ(owner, mainFrame());
        EXPECT_TRUE(modal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

}  // namespace
