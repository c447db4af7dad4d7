/*
 * Brings the whole editor up inside the test process and takes it down again. SetUp redirects
 * settings and message boxes before the application object exists, start() then builds it, and the
 * accessors ask the main window for its current document and view at each call, so they follow a
 * change of window. TearDown puts the process-wide hooks back for the next test.
 */
#include "fixtures.h"

#include <QApplication>
#include <QFile>
#include <QTextDocument>

#include "core/storage.h"
#include "framework/messagebox.h"
#include "richedit/richtextedit.h"
#include "framework/settings.h"
#include "framework/startupservices.h"
#include "res/resources.h"

void EditorTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    fw::SettingsStore::setFileForTesting(m_dir.filePath(QStringLiteral("qn.ini")));
    // The presenter keeps a pointer to this fixture, so TearDown has to replace it before the
    // fixture is destroyed.
    fw::setMessagePresenter([this](const fw::Message& m) {
        messages << m.text;
        // Prompts are answered No: nothing is saved behind the test's back.
        return m.buttons == fw::MessageButtons::Ok ? IDOK : fw::IDNO;
    });
    testsupport::setApplicationArguments({});
}

void EditorTest::TearDown()
{
    // A test that never called start() has no application object, but the hooks below still need
    // resetting.
    if (app) {
        // As the program ends: settings, documents, the main window, then the services.
        app->exitInstance();
        app->closeAllDocuments();
        delete app->mainWindow();
        settle();
        app.reset();
    }
    fw::stopCompoundDocumentServices();
    fw::setStartupServiceFailsForTesting(fw::StartupService::SocketLayer, false);
    fw::setStartupServiceFailsForTesting(fw::StartupService::CompoundDocuments, false);
    StorageSetLimit(0);
    fw::setMessagePresenter({});
    fw::SettingsStore::setFileForTesting(QString());
    testsupport::setApplicationArguments({});
}

bool EditorTest::start(const QStringList& arguments)
{
    testsupport::setApplicationArguments(arguments);
    app = std::make_unique<CQnApp>();
    const bool started = app->InitInstance();
    settle();
    return started;
}

QString EditorTest::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(testsupport::writeFile(path, bytes)) << path.toStdString();
    return path;
}

// Null before start(); the two accessors below pass that on as null.
CMainFrame* EditorTest::mainFrame() const
{
    return app ? dynamic_cast<CMainFrame*>(app->mainWindow()) : nullptr;
}

CQnDoc* EditorTest::activeDocument() const
{
    CMainFrame* main = mainFrame();
    return main ? qobject_cast<CQnDoc*>(main->activeDocument()) : nullptr;
}

CQnView* EditorTest::activeView() const
{
    CMainFrame* main = mainFrame();
    return main ? qobject_cast<CQnView*>(main->activeView()) : nullptr;
}

void EditorTest::setText(const QByteArray& utf8)
{
    CQnView* view = activeView();
    ASSERT_NE(view, nullptr);
    view->selectAll();
    view->replaceSelectionUtf8(utf8);
    view->editor()->document()->clearUndoRedoStacks();
}

QByteArray EditorTest::text() const
{
    // Reading leaves the whole text selected, so a test that depends on the caret must place it
    // again afterwards.
    CQnView* view = activeView();
    if (!view) return {};
    view->selectAll();
    return view->selectedTextUtf8();
}

void EditorTest::settle()
{
    // With no event loop running, processEvents() leaves deferred deletions waiting, so they are
    // sent by hand. The second round catches objects that the handlers run in between have
    // scheduled for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
