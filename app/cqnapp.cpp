#include "app/cqnapp.h"

#include "app/aboutdialog.h"
#include "app/childframe.h"
#include "app/mainframe.h"
#include "app/qndoc.h"
#include "app/qnview.h"
#include "framework/barstyles.h"
#include "framework/doctemplate.h"
#include "framework/messagebox.h"
#include "framework/startupservices.h"
#include "res/resource.h"

// clang-format off
FW_BEGIN_COMMAND_MAP(CQnApp, fw::Application)
    fw::onCommand<&CQnApp::OnAppAbout>(ID_APP_ABOUT),
    fw::onCommand<&fw::Application::onFileNew>(ID_FILE_NEW),
    fw::onCommand<&fw::Application::onFileOpen>(ID_FILE_OPEN),
    fw::onCommand<&fw::Application::onFilePrintSetup>(ID_FILE_PRINT_SETUP),
FW_END_COMMAND_MAP()
// clang-format on

CQnApp::CQnApp() : fw::Application(nullptr) {}

fw::CommandLineTexts CQnApp::commandLineTexts() const
{
    return {QObject::tr("Edits rich-text documents; with no file, starts with a new one."),
            QObject::tr("Print FILE on the default printer and exit."),
            QObject::tr("Print FILE into the PDF file OUT and exit."),
            QObject::tr("Open FILE, save it as OUT and exit."), QObject::tr("Documents to open.")};
}

bool CQnApp::InitInstance()
{
    // Nothing else uses the socket layer: this only guards the start.
    if (!fw::startSocketLayer()) {
        fw::messageBox(IDP_SOCKETS_INIT_FAILED);
        return false;
    }
    if (!fw::startCompoundDocumentServices()) {
        fw::messageBox(IDP_OLE_INIT_FAILED);
        return false;
    }
    // Any Qt widget hosts any other, and Qt's styles already draw in three dimensions: both
    // calls are kept for the order of start-up, and neither can fail.
    fw::enableControlContainer();
    enable3dControls();

    setSettingsKey(QStringLiteral("Local AppWizard-Generated Applications"));
    loadStandardSettings(4);

    auto* pDocTemplate = new fw::MultiDocTemplate(IDR_QNTYPE, CQnDoc::classInfo(),
                                                  CChildFrame::classInfo(), CQnView::classInfo());
    pDocTemplate->setContainerResources(IDR_QNTYPE_CNTR_IP);
    pDocTemplate->setFileTypes(CQnDoc::fileTypes());
    addDocumentTemplate(pDocTemplate);
    // A note or a qn document in a document opens in a window of qn itself.
    CQnDoc::openOwnKindsInQn();

    // Hidden until the command line has run, so that it first shows with its document inside.
    auto* pMainFrame = new CMainFrame;
    if (!pMainFrame->LoadFrame(IDR_MAINFRAME, fw::WS_OVERLAPPEDWINDOW | fw::FWS_ADDTOTITLE))
        return false;
    setMainWindow(pMainFrame);

    fw::CommandLineInfo cmdInfo;
    parseCommandLine(cmdInfo);
    if (!executeCommandLine(cmdInfo)) return false;

    pMainFrame->showFrame();
    return true;
}

void CQnApp::OnAppAbout()
{
    CAboutDialog aboutDlg;
    aboutDlg.runModal();
}
