#include "framework/application.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include "framework/doctemplate.h"
#include "framework/document.h"
#include "framework/filedialogs.h"
#include "framework/mdichild.h"
#include "framework/mdiframe.h"
#include "framework/messagebox.h"
#include "framework/printing.h"
#include "framework/recovery.h"
#include "framework/startupservices.h"
#include "framework/view.h"
#include "res/resources.h"

namespace fw {

FW_IMPLEMENT_DYNAMIC(Application, CommandTarget)

// clang-format off
FW_BEGIN_COMMAND_MAP(Application, CommandTarget)
    onCommand<&Application::onAppExit>(ID_APP_EXIT),
    onCommandRange<&Application::onOpenRecentFile>(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST),
    onUpdate<&Application::onUpdateRecentFileMenu>(ID_FILE_MRU_FILE1),
FW_END_COMMAND_MAP()
// clang-format on

namespace {
Application*& current()
{
    static Application* app = nullptr;
    return app;
}

QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? info.absoluteFilePath() : c;
}
}  // namespace

Application::Application(const char* name) : m_name(name ? QString::fromUtf8(name) : QString())
{
    current() = this;
}

Application::~Application()
{
    m_recovery.reset();
    m_templates.clear();
    if (current() == this) current() = nullptr;
}

Application* Application::instance() { return current(); }

namespace {
int busyScopes = 0;
QList<QPointer<QWidget>> closesWaiting;
}  // namespace

Application::BusyScope::BusyScope() { ++busyScopes; }

Application::BusyScope::~BusyScope()
{
    if (--busyScopes > 0) return;
    // Queued, so that the command's own frames have returned before anything closes.
    for (const QPointer<QWidget>& window : std::exchange(closesWaiting, {}))
        if (window) QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

bool Application::isBusy() { return busyScopes > 0; }

bool Application::deferClose(QWidget* window, QCloseEvent* event)
{
    if (busyScopes == 0) return false;
    event->ignore();
    if (!closesWaiting.contains(window)) closesWaiting.append(window);
    return true;
}

QString Application::appName() const
{
    if (!m_name.isEmpty()) return m_name;
    const QString name = res::string(AFX_IDS_APP_TITLE);
    if (!name.isEmpty()) return name;
    return QCoreApplication::applicationName();
}

bool Application::initInstance() { return true; }

int Application::exitInstance()
{
    saveStandardSettings();
    return m_exitStatus;
}

void Application::startRecovery()
{
    m_recovery = std::make_unique<RecoveryManager>(*this);
    m_recovery->offerRestore();
    m_recovery->setInterval(settings()
                                .value(QLatin1String(RecoveryManager::kIntervalSetting),
                                       RecoveryManager::kDefaultIntervalSeconds)
                                .toInt());
}

void Application::finishRecovery()
{
    if (m_recovery) m_recovery->finish();
    m_recovery.reset();  // its timer and worker end with the loop
}

void Application::setSettingsKey(const QString& key)
{
    QCoreApplication::setOrganizationName(key);
    m_settings.open(key, appName());
}

void Application::loadStandardSettings(int recentFileCount)
{
    m_recentFiles = RecentFileList(recentFileCount);
    m_recentFiles.load(settings());
}

void Application::saveStandardSettings()
{
    if (m_recentFiles.maxCount() > 0) m_recentFiles.save(settings());
    m_settings.sync();
}

QSettings& Application::settings() { return m_settings.settings(); }

void Application::addToRecentFileList(const QString& path) { m_recentFiles.add(path); }

void Application::addDocumentTemplate(MultiDocTemplate* docTemplate)
{
    m_templates.emplace_back(docTemplate);
}

QList<Document*> Application::documents() const
{
    QList<Document*> docs;
    for (const auto& t : m_templates) docs += t->documents();
    return docs;
}

Document* Application::openDocumentFile(const QString& path)
{
    const QString wanted = canonical(path);
    for (Document* doc : documents()) {
        if (!doc->pathName().isEmpty() && canonical(doc->pathName()) == wanted) {
            View* view = doc->firstView();
            ChildFrame* frame = view ? view->parentFrame() : nullptr;
            if (frame && m_mainWindow && frame->mdiArea())
                m_mainWindow->mdiArea()->setActiveSubWindow(frame);
            return doc;
        }
    }
    if (m_templates.empty()) return nullptr;
    return m_templates.front()->openDocumentFile(path, true);
}

bool Application::saveAllModified()
{
    for (const auto& t : m_templates)
        if (!t->saveAllModified()) return false;
    return true;
}

void Application::closeAllDocuments()
{
    for (const auto& t : m_templates) t->closeAllDocuments();
}

void Application::parseCommandLine(CommandLineInfo& info)
{
    info = CommandLineInfo::parse(QCoreApplication::arguments(), commandLineTexts());
}

bool Application::executeCommandLine(const CommandLineInfo& info)
{
    switch (info.command) {
    case CommandLineInfo::FileNew:
        if (!handleCommand(ID_FILE_NEW)) onFileNew();
        return m_mainWindow && !documents().isEmpty();
    case CommandLineInfo::FileOpen:
        for (const QString& file : info.files) {
            if (!openDocumentFile(file)) {
                m_exitStatus = 1;
                return false;
            }
        }
        return true;
    case CommandLineInfo::FilePrint:
    case CommandLineInfo::FilePrintPdf:
    case CommandLineInfo::FileSaveAs: return runBatch(info);
    case CommandLineInfo::Help:
        std::fputs(qUtf8Printable(info.text), stdout);
        m_exitStatus = 0;
        return false;
    case CommandLineInfo::Version: {
        const res::VersionInfo* version = res::version();
        const QString number =
            version ? version->versionString() : QCoreApplication::applicationVersion();
        std::printf("%s %s\n", qUtf8Printable(appName()), qUtf8Printable(number));
        m_exitStatus = 0;
        return false;
    }
    case CommandLineInfo::Error:
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qUtf8Printable(appName()),
                     qUtf8Printable(info.text), qUtf8Printable(appName()));
        m_exitStatus = 1;
        return false;
    }
    return false;
}

bool Application::runBatch(const CommandLineInfo& info)
{
    m_exitStatus = 1;
    if (m_templates.empty() || info.files.isEmpty()) return false;
    // Saving needs no window; printing prints what the window's view lays out.
    const QString& path = info.files.constFirst();
    Document* doc = info.command == CommandLineInfo::FileSaveAs
                        ? m_templates.front()->openDocumentFileWithoutWindow(path)
                        : m_templates.front()->openDocumentFile(path, false);
    if (!doc) return false;
    bool ok = false;
    if (info.command == CommandLineInfo::FileSaveAs) {
        ok = doc->onSaveDocument(QFileInfo(info.output).absoluteFilePath());
    } else {
        // Into a PDF file: OUT is replaced only by a whole PDF, never truncated first.
        std::optional<PdfFileJob> pdf;
        QString reason;
        const auto cannotPrintInto = [&info](const QString& why) {
            messageBox(QCoreApplication::translate("fw", "Cannot print \"%1\" into \"%2\": %3.")
                           .arg(QDir::toNativeSeparators(info.files.constFirst()),
                                QDir::toNativeSeparators(info.output), why),
                       MessageButtons::Ok, MessageIcon::Error);
        };
        if (info.command == CommandLineInfo::FilePrintPdf) {
            pdf.emplace(QFileInfo(info.output).absoluteFilePath());
            if (!pdf->begin(&reason)) {
                cannotPrintInto(reason);
                doc->onCloseDocument();
                return false;
            }
        }
        View* view = doc->firstView();
        ChildFrame* frame = view ? view->parentFrame() : nullptr;
        const bool handled = frame && frame->executeCommand(ID_FILE_PRINT_DIRECT);
        if (!handled)
            messageBox(QCoreApplication::translate(
                           "fw", "\"%1\" cannot be printed: its window does not print.")
                           .arg(QDir::toNativeSeparators(info.files.constFirst())),
                       MessageButtons::Ok, MessageIcon::Error);
        ok = handled && view->lastPrintSucceeded();
        if (ok && pdf && !pdf->finish(&reason)) {
            cannotPrintInto(reason);
            ok = false;
        }
    }
    doc->onCloseDocument();
    m_exitStatus = ok ? 0 : 1;
    // The job is done: start-up ends here, and the process with it.
    return false;
}

void Application::onFileNew()
{
    if (!m_templates.empty()) m_templates.front()->openDocumentFile(QString(), true);
}

void Application::onFileOpen()
{
    const QString path = askFileName({FileDialogRequest::Open, QString(), m_mainWindow});
    if (!path.isEmpty()) openDocumentFile(path);
}

void Application::onFilePrintSetup() { runPageSetup(m_mainWindow); }

void Application::onAppExit()
{
    if (m_mainWindow)
        m_mainWindow->close();
    else
        QCoreApplication::quit();
}

void Application::onOpenRecentFile(int id)
{
    const int index = id - ID_FILE_MRU_FILE1;
    const QString path = m_recentFiles.at(index);
    if (path.isEmpty()) return;
    if (!openDocumentFile(path)) m_recentFiles.remove(index);
}

void Application::onUpdateRecentFileMenu(CommandUpdate& update)
{
    if (update.menu() && update.action()) m_recentFiles.updateMenu(update.menu(), update.action());
    update.enable(false);  // the placeholder itself: greyed, and hidden while files are listed
}

namespace {
// The arguments as the program got them, before Qt takes its own out.
QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// argv with the platform chosen for Qt added at the end, where it overrides any given before
// (the QApplication keeps referring to both, so they live as long as it does).
struct QtArguments {
    QtArguments(int argc, char** argv, const char* platform) : count(argc)
    {
        for (int i = 0; i < argc; ++i) pointers.push_back(argv[i]);
        if (platform) {
            pointers.push_back(const_cast<char*>("-platform"));
            pointers.push_back(const_cast<char*>(platform));
            count += 2;
        }
        pointers.push_back(nullptr);
    }
    int count;
    std::vector<char*> pointers;
};

// Qt ends the process with an abort (exit status 134) when no platform plugin starts, as on a
// machine without a display. While the QApplication is made, Qt's messages are held back: if it
// fails, they give way to one line that says what to do instead and the process ends with status
// 1; once it stands, they are passed on as they came.
class PlatformStart {
public:
    explicit PlatformStart(const QString& failure)
    {
        State& s = state();
        s.failure = failure.toLocal8Bit();
        s.previous = qInstallMessageHandler(&PlatformStart::hold);
    }
    ~PlatformStart()
    {
        State& s = state();
        qInstallMessageHandler(s.previous);
        QList<Held> held;
        {
            QMutexLocker locker(&s.mutex);
            held.swap(s.held);
        }
        for (const Held& m : held) {
            const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                             m.category.constData());
            qt_message_output(m.type, context, m.text);
        }
    }
    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;

private:
    struct Held {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString text;
    };
    struct State {
        QMutex mutex;
        QByteArray failure;
        QtMessageHandler previous = nullptr;
        QList<Held> held;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        State& s = state();
        if (type == QtFatalMsg) {
            std::fputs(s.failure.constData(), stderr);
            std::fflush(stderr);
            std::_Exit(1);  // nothing has been started that needs ending
        }
        QMutexLocker locker(&s.mutex);
        s.held.append({type, QByteArray(context.file), QByteArray(context.function),
                       QByteArray(context.category), context.line, text});
    }
};
}  // namespace

int runApplication(int argc, char** argv)
{
    Application* app = Application::instance();
    if (!app) {
        std::fputs("runApplication: the program has no application object\n", stderr);
        return 1;
    }
    // The job decides the platform before Qt picks one. Printing, saving, help and version run
    // offscreen wherever they run, with or without a display, and give the same result on both.
    // A job that was not understood keeps Qt's own choice: Qt takes its options (-style,
    // -reverse, ...) out only when the QApplication is made, and the job read then may need the
    // window after all.
    const CommandLineInfo job =
        CommandLineInfo::parse(argumentsOf(argc, argv), app->commandLineTexts());
    const bool offscreen = !job.needsWindow() && job.command != CommandLineInfo::Error;
    QtArguments arguments(argc, argv, offscreen ? "offscreen" : nullptr);
    const QString name = app->appName();
    const QString failure =
        job.command == CommandLineInfo::Error
            ? QCoreApplication::translate("fw", "%1: %2\nTry '%1 --help'.\n").arg(name, job.text)
            : QCoreApplication::translate(
                  "fw", "%1: there is no display to open a window on; without one, %1 "
                        "runs only %2.\n")
                  .arg(name, CommandLineInfo::jobsWithoutWindow());
    std::optional<QApplication> made;
    {
        const PlatformStart start(failure);
        made.emplace(arguments.count, arguments.pointers.data());
    }
    QApplication& qt = *made;
    QCoreApplication::setApplicationName(name);
    if (const res::VersionInfo* version = res::version())
        QCoreApplication::setApplicationVersion(version->versionString());

    if (app->initInstance()) {
        app->startRecovery();
        app->setExitStatus(qt.exec());
        app->finishRecovery();
    }
    const int status = app->exitInstance();

    // Windows and documents go before the QApplication does.
    app->closeAllDocuments();
    delete app->mainWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    releaseApplicationPrinter();
    stopCompoundDocumentServices();
    return status;
}

}  // namespace fw
