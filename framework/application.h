// The application: the one global object of the program, its start-up operation, the settings
// store and recent-file list, the document types, and the main window.
//
//     class CQnApp : public fw::Application { bool initInstance() override; ... };
//     CQnApp theApp;                       // before main
//     int main(int argc, char** argv) { return fw::runApplication(argc, argv); }
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "framework/commandline.h"
#include "framework/commandtarget.h"
#include "framework/recentfiles.h"
#include "framework/settings.h"

class QCloseEvent;
class QSettings;
class QWidget;

namespace fw {

class Document;
class MainFrame;
class MultiDocTemplate;
class RecoveryManager;

class Application : public CommandTarget {
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    // With no name, the name is string 57344 of the resources.
    explicit Application(const char* name = nullptr);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();

    QString appName() const;
    // What --help says of the program and its jobs; empty unless the application says.
    virtual CommandLineTexts commandLineTexts() const { return {}; }

    // Start-up: true to run the event loop, false to end the process.
    virtual bool initInstance();
    // After the loop (or a failed start-up): writes the settings back; returns the exit status.
    virtual int exitInstance();

    // Settings: QSettings under organisation `key` and the application's name.
    void setSettingsKey(const QString& key);
    // The standard settings, among them a recent-file list of at most `recentFileCount` files.
    void loadStandardSettings(int recentFileCount = 4);
    void saveStandardSettings();
    QSettings& settings();
    RecentFileList& recentFiles() { return m_recentFiles; }
    void addToRecentFileList(const QString& path);

    // Dialogs and controls already look three-dimensional in Qt's styles: nothing to switch on.
    bool enable3dControls() { return true; }

    // Document types; the application owns them.
    void addDocumentTemplate(MultiDocTemplate* docTemplate);
    const std::vector<std::unique_ptr<MultiDocTemplate>>& documentTemplates() const
    {
        return m_templates;
    }
    QList<Document*> documents() const;

    // Opens `path` in a window (or activates the window that already shows it). Null on failure,
    // after a message that names the file.
    Document* openDocumentFile(const QString& path);
    bool saveAllModified();
    void closeAllDocuments();

    void setMainWindow(MainFrame* frame) { m_mainWindow = frame; }
    MainFrame* mainWindow() const { return m_mainWindow; }

    // The command line of the process, and its execution: a new document, files opened, or a
    // print or save done without a window after which the process ends (false, with the exit
    // status set).
    void parseCommandLine(CommandLineInfo& info);
    bool executeCommandLine(const CommandLineInfo& info);

    // Crash recovery, once start-up has succeeded: offers what runs that did not end normally
    // kept, then keeps the modified documents every "Recovery/IntervalSeconds" of the settings
    // (120 by default; 0 turns it off). finishRecovery() is the normal exit's part: it removes
    // this run's recovery files. runApplication calls both.
    void startRecovery();
    void finishRecovery();
    RecoveryManager* recovery() const { return m_recovery.get(); }

    // A command that lets the window paint and run its timers part-way through (Compress of a
    // long text) holds a BusyScope while it runs. Until the last one ends, a window asked to
    // close waits (deferClose), since the command still uses its document and view, and crash
    // recovery keeps no half-changed text.
    class BusyScope {
    public:
        BusyScope();
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };
    static bool isBusy();
    // For closeEvent: true, with the event ignored, when `window` must wait; it is closed again
    // once the command has ended.
    static bool deferClose(QWidget* window, QCloseEvent* event);

    // The exit status when start-up returns false; 1 unless a command line job set another.
    void setExitStatus(int status) { m_exitStatus = status; }
    int exitStatus() const { return m_exitStatus; }

    // Handlers (the editor's own map names the ones it offers).
    void onFileNew();
    void onFileOpen();
    void onFilePrintSetup();
    void onAppExit();
    void onOpenRecentFile(int id);
    void onUpdateRecentFileMenu(CommandUpdate& update);

private:
    bool runBatch(const CommandLineInfo& info);

    QString m_name;
    SettingsStore m_settings;
    RecentFileList m_recentFiles{0};
    std::vector<std::unique_ptr<MultiDocTemplate>> m_templates;
    MainFrame* m_mainWindow = nullptr;
    int m_exitStatus = 1;
    std::unique_ptr<RecoveryManager> m_recovery;
};

// The program: makes the QApplication, runs the application object's start-up, the event loop
// and exitInstance(), and returns the exit status.
int runApplication(int argc, char** argv);

}  // namespace fw
