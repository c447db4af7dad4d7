// Crash recovery: every modified document is kept, at an interval, in a recovery file of the
// user's data folder, so that the work of a run that did not end normally can be restored when
// the editor starts again.
//
// The folder is the user's own and nobody else's to enter: one that is a symbolic link, belongs
// to another user or lets others in after a chmod to 0700 is refused, and the user is told, once
// per run, that recovery is off. The folder checked is then held open, and every file of it is
// made, renamed, read, listed and removed through that, never by path: a folder swapped for a
// link to another after the start receives nothing. The files in it are made owner-only (0600)
// and read without following links.
//
// The folder holds, for each run, a lock file locked while the run lives ("<run>.lock") and, for
// each modified document, its stored bytes ("<run>-<n>.data") and a side record
// ("<run>-<n>.json": original path, title, time and process id). The document is stored on the
// user-interface thread (serialize()) and the bytes are written on a worker thread, atomically.
// A save that leaves the document unmodified, or closing it, removes its files; a normal exit
// removes all of the run's files. A run whose lock is no longer held (its process is gone) left
// its files behind: they are offered to be restored.
#pragma once

#include <map>
#include <memory>

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

namespace fw {

class Application;
class Document;
class RunLock;

// One document kept by a run that ended without cleaning up.
struct RecoveredDocument {
    QString dataFile;    // the stored bytes
    QString recordFile;  // the side record
    QString path;        // the document's file, empty for one that never had a name
    QString title;
    QDateTime time;    // when it was kept
    qint64 pid = 0;    // the process that kept it
    QJsonObject note;  // the document's recovery note (Document::recoveryNote)
    // The path when there is one, else the title.
    QString displayName() const;
};

class RecoveryManager : public QObject {
    Q_OBJECT

public:
    // The default interval and the setting that changes it (seconds; 0 or less: never).
    static constexpr int kDefaultIntervalSeconds = 120;
    static constexpr char kIntervalSetting[] = "Recovery/IntervalSeconds";

    // Keeps the documents of `app` in `folder` (empty: the user's data folder + "/recovery")
    // and takes the lock of this run. The interval timer is not running until setInterval().
    explicit RecoveryManager(Application& app, const QString& folder = {});
    // Waits for pending writes and lets the lock go; the files stay, as after a crash, unless
    // finish() ran.
    ~RecoveryManager() override;

    QString folder() const { return m_folder; }
    QString runId() const { return m_run; }
    bool isActive() const { return m_active; }  // false when the folder or lock cannot be had

    void setInterval(int seconds);

    // Keeps every modified document now (only the ones whose stored bytes changed are written).
    void saveNow();
    // Blocks until every write and removal queued so far is done.
    void waitForWrites();

    // Asks about each document that runs whose process is gone kept (Yes restores, No
    // discards, Cancel asks again at the next start).
    void offerRestore();
    void discard(const RecoveredDocument& doc);

    // A normal exit: stops the timer and removes this run's files, except those of documents
    // still open and modified (never asked about, as when the loop was quit without closing
    // the main window), which are brought up to date and kept for the next start.
    void finish();

    // The last reason a recovery file could not be written (empty when none failed).
    QString lastError() const;

private:
    // The user's data folder + "/recovery".
    static QString defaultFolder();
    // The documents of runs whose process is gone, oldest first.
    QList<RecoveredDocument> findRecoverable();
    // Opens `doc` again as a document of this run: its original file name (or a new untitled
    // document's), marked modified; then its old files go. False, after a message, on failure.
    Document* restore(const RecoveredDocument& doc);

    struct Tracked {
        int number = 0;
        QByteArray digest;  // of what was last written, empty when nothing is on disk
    };
    Tracked& track(Document* doc);
    void keep(Document* doc, Tracked& tracked);
    void forget(Document* doc);
    QString fileBase(int number) const;  // a name in the folder
    QString shownPath(const QString& name) const;
    QStringList names(const QString& prefix, const QString& suffix) const;
    void queueRemoval(const QStringList& names);
    void setLastError(const QString& reason);  // and tells the user, once
    // Tells the user, the first time only, that recovery cannot keep this run's work.
    void tellOnce(const QString& reason);
    bool claimRun(const QString& run);
    void releaseClaims();

    Application& m_app;
    QString m_folder;
    QString m_run;
    int m_dir = -1;  // the folder as it was checked
    std::unique_ptr<RunLock> m_lock;
    bool m_active = false;
    bool m_told = false;
    bool m_finished = false;
    int m_intervalSeconds = 0;
    int m_nextNumber = 0;
    QTimer m_timer;
    QThreadPool m_writer;  // one thread: writes and removals happen in the order queued
    QHash<Document*, Tracked> m_tracked;
    std::map<QString, std::unique_ptr<RunLock>> m_claims;  // dead runs being restored
    mutable QMutex m_errorMutex;
    QString m_lastError;
};

}  // namespace fw
