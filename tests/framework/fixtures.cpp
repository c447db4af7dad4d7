/*
 * Builds a working editor from the framework classes for the tests to drive. Starting the
 * application registers one document template, which ties the document, child frame and view
 * classes together, and then loads a main frame that creates its bars as it is loaded. Documents
 * keep plain text that passes through an archive in both directions and can be told to fail.
 * Settings go to a temporary folder from construction until the end of destruction, so a test does
 * not touch the user's own.
 */
#include "fixtures.h"

#include <QCoreApplication>
#include <QDir>

#include "framework/doctemplate.h"

using namespace fw;

FW_IMPLEMENT_DYNCREATE(TestDoc, Document)
// clang-format off
FW_BEGIN_COMMAND_MAP(TestDoc, Document)
    onCommand<&TestDoc::onCompress>(IDC_COMPRESS),
    onCommand<&TestDoc::onUncompress>(IDC_UNCOMPRESS),
FW_END_COMMAND_MAP()
// clang-format on

void TestDoc::serialize(Archive& archive)
{
    // Checked before the direction, so a load fails in the same way as a save and leaves text as
    // it was.
    if (!failWith.isEmpty()) return archive.setError(failWith);
    if (archive.isStoring())
        archive.write(text.toUtf8());
    else
        text = QString::fromUtf8(archive.bytes());
}

FW_IMPLEMENT_DYNCREATE(TestView, View)
// clang-format off
FW_BEGIN_COMMAND_MAP(TestView, View)
    onCommand<&View::onFilePrint>(ID_FILE_PRINT),
    onCommand<&View::onFilePrint>(ID_FILE_PRINT_DIRECT),
    onCommand<&View::onFilePrintPreview>(ID_FILE_PRINT_PREVIEW),
FW_END_COMMAND_MAP()
// clang-format on
TestView::TestView()
{
    editor = new QPlainTextEdit(this);
    setContentWidget(editor);
}

FW_IMPLEMENT_DYNCREATE(TestChildFrame, ChildFrame)

int TestMainFrame::onCreate()
{
    if (MainFrame::onCreate() == -1) return -1;
    if (!toolBar.create(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, {},
                        AFX_IDW_TOOLBAR) ||
        !toolBar.loadButtons(IDR_MAINFRAME))
        return -1;
    // With this flag a bar is hidden while in-place menus are active. It is cleared here and on
    // the rebar below, so the bars stay visible then.
    toolBar.setBarStyle(toolBar.barStyle() & ~CBRS_HIDE_INPLACE);
    if (!dialogBar.create(this, IDR_MAINFRAME, CBRS_ALIGN_TOP, AFX_IDW_DIALOGBAR)) return -1;
    // The rebar takes the two bars above as its bands, so they must be created first. The order of
    // addBand() is the order of the bands.
    if (!rebar.create(this, RBS_BANDBORDERS,
                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                      AFX_IDW_REBAR) ||
        !rebar.addBand(&toolBar, {}, {}, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP) ||
        !rebar.addBand(&dialogBar, {}, {}, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
        return -1;
    rebar.setBarStyle(rebar.barStyle() & ~CBRS_HIDE_INPLACE);
    static const int indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                     ID_INDICATOR_SCRL};
    if (!statusBar.create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !statusBar.setIndicators(indicators))
        return -1;
    toolBar.setBarStyle(toolBar.barStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    return 0;
}

// clang-format off
FW_BEGIN_COMMAND_MAP(TestApp, Application)
    onCommand<&TestApp::onAppAbout>(ID_APP_ABOUT),
    onCommand<&Application::onFileNew>(ID_FILE_NEW),
    onCommand<&Application::onFileOpen>(ID_FILE_OPEN),
    onCommand<&Application::onFilePrintSetup>(ID_FILE_PRINT_SETUP),
FW_END_COMMAND_MAP()
// clang-format on

TestApp::TestApp() { SettingsStore::setFileForTesting(settingsDir.filePath("qn.ini")); }

// Documents close while their frame still exists. frame is a QPointer, so it is null if the window
// has already gone and the delete does nothing. Deferred deletions run before the settings file is
// switched back, so nothing they store goes elsewhere.
TestApp::~TestApp()
{
    closeAllDocuments();
    delete frame;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SettingsStore::setFileForTesting(QString());
}

TestMainFrame* TestApp::start()
{
    setSettingsKey("Local AppWizard-Generated Applications");
    loadStandardSettings(4);
    auto* tmpl = new MultiDocTemplate(IDR_QNTYPE, TestDoc::classInfo(), TestChildFrame::classInfo(),
                                      TestView::classInfo());
    tmpl->setContainerResources(IDR_QNTYPE_CNTR_IP);
    addDocumentTemplate(tmpl);
    frame = new TestMainFrame;
    if (!frame->loadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        // A frame that fails to load deletes itself, so the pointer is just cleared and not
        // deleted.
        frame = nullptr;
        return nullptr;
    }
    setMainWindow(frame);
    return frame;
}
