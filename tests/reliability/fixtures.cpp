/*
 * Runs a whole editor application for each test, and can make file permissions bind a root
 * process. Setup installs a message handler before it builds the application, and teardown undoes
 * this in reverse, so messages are caught from start to end. Tests open documents through the
 * first template and type into them with key events. The permission guard works apart from this,
 * saving the thread's effective capabilities and putting them back when it is destroyed.
 */
#include "fixtures.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QTest>

#include "framework/doctemplate.h"
#include "richedit/richtextedit.h"
#include "framework/settings.h"
#include "res/resource.h"

FW_IMPLEMENT_DYNCREATE(RelDoc, richdoc::RichEditDocument)
FW_IMPLEMENT_DYNCREATE(RelView, richdoc::RichEditView)
FW_IMPLEMENT_DYNCREATE(RelFrame, fw::ChildFrame)

RelApp::RelApp()
{
    fw::SettingsStore::setFileForTesting(settingsDir.filePath("qn.ini"));
    setSettingsKey("Local AppWizard-Generated Applications");
    addDocumentTemplate(new fw::MultiDocTemplate(IDR_QNTYPE, RelDoc::classInfo(),
                                                 RelFrame::classInfo(), RelView::classInfo()));
    frame = new fw::MainFrame;
    // If loading fails, no main window is set, which is what SetUp checks for.
    if (frame->loadFrame(IDR_MAINFRAME)) {
        setMainWindow(frame);
        frame->showFrame();
    }
}

RelApp::~RelApp()
{
    // Documents close while their frame still exists; deferred deletions then run before the
    // settings file is let go, and its folder is removed only after this body.
    closeAllDocuments();
    delete frame;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fw::SettingsStore::setFileForTesting(QString());
}

void ReliabilityTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    m_previous = fw::setMessagePresenter([this](const fw::Message& m) {
        messages << m.text;
        if (answer) return answer(m);
        return m.buttons == fw::MessageButtons::Ok ? IDOK : IDCANCEL;
    });
    app = std::make_unique<RelApp>();
    ASSERT_NE(app->mainWindow(), nullptr);
}

void ReliabilityTest::TearDown()
{
    // The application goes first, because closing its documents may still show messages through
    // this fixture's handler.
    app.reset();
    fw::setMessagePresenter(m_previous);
}

RelDoc* ReliabilityTest::newDocument(const QString& text)
{
    auto* doc = dynamic_cast<RelDoc*>(app->documentTemplates().front()->openDocumentFile({}));
    if (doc && !text.isEmpty()) type(doc, text);
    return doc;
}

void ReliabilityTest::type(RelDoc* doc, const QString& text)
{
    QTest::keyClicks(doc->richEditView()->editor(), text);
}

QString ReliabilityTest::textOf(const fw::Document* doc)
{
    // Null or another document type gives an empty string, the same as an empty document.
    auto* rich = dynamic_cast<const richdoc::RichEditDocument*>(doc);
    return rich ? rich->textDocument()->toPlainText() : QString();
}

int ReliabilityTest::windowCount() const
{
    return int(app->mainWindow()->mdiArea()->subWindowList().size());
}

void ReliabilityTest::settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
// The capabilities are numbers 1 and 2, so the mask is 6 and lies wholly in the first 32-bit word.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool capabilities(bool set, __user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};  // 0: this thread
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
}  // namespace

PermissionsApply::PermissionsApply()
{
    if (geteuid() != 0) {
        m_ok = true;
        return;
    }
    __user_cap_data_struct data[2] = {};
    if (!capabilities(false, data)) return;
    m_saved[0] = data[0].effective;
    m_saved[1] = data[1].effective;
    // Only the effective set is cleared; the permitted set stays, which lets the destructor raise
    // them again.
    data[0].effective &= ~kOverrides;
    m_dropped = m_ok = capabilities(true, data);
}

PermissionsApply::~PermissionsApply()
{
    if (!m_dropped) return;
    __user_cap_data_struct data[2] = {};
    if (!capabilities(false, data)) return;
    data[0].effective = m_saved[0];
    data[1].effective = m_saved[1];
    capabilities(true, data);
}
