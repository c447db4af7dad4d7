#include "framework/recovery.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>

#include "framework/application.h"
#include "framework/archive.h"
#include "framework/atomicfile.h"
#include "framework/doctemplate.h"
#include "framework/document.h"
#include "framework/messagebox.h"

namespace fw {

namespace {
const QString kDataSuffix = QStringLiteral(".data");
const QString kRecordSuffix = QStringLiteral(".json");
const QString kLockSuffix = QStringLiteral(".lock");

// "<run>-<n>.json" and "<run>-<n>.data" belong to run "<run>" (itself "<pid>-<start>").
QString runOf(const QString& fileName)
{
    const QString base = fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
    return base.left(base.lastIndexOf(QLatin1Char('-')));
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool fail(QString* reason, const QString& why)
{
    if (reason) *reason = why;
    return false;
}

int refuse(QString* reason, const QString& why)
{
    fail(reason, why);
    return -1;
}

QString ownerName(uid_t uid)
{
    const struct passwd* user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

// The folder at `path`, open, when it is a folder of this user that nobody else may enter,
// after taking away what group and others had; else -1. Opened without following a link, and
// checked through what was opened, so that what is checked is what the path names.
int openPrivateFolder(const QString& path, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return refuse(reason, QCoreApplication::translate(
                                      "fw", "it is a symbolic link, and the folder it leads "
                                            "to may be open to others"));
        if (error == ENOTDIR)
            return refuse(reason, QCoreApplication::translate("fw", "it is a file, not a folder"));
        return refuse(reason, qt_error_string(error));
    }
    const auto done = [fd](bool ok) {
        if (ok) return fd;
        ::close(fd);
        return -1;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return done(fail(reason, qt_error_string(errno)));
    if (st.st_uid != ::geteuid())
        return done(fail(reason, QCoreApplication::translate("fw", "it belongs to the user %1")
                                     .arg(ownerName(st.st_uid))));
    if (st.st_mode & 077) {
        // Taken away, then looked at again: a file system may ignore the change.
        const QString why = ::fchmod(fd, 0700) == 0 ? QString() : qt_error_string(errno);
        if (::fstat(fd, &st) != 0 || (st.st_mode & 077))
            return done(fail(
                reason,
                QCoreApplication::translate("fw", "others may open it (mode %1), and it cannot "
                                                  "be made private%2")
                    .arg(QString::number(st.st_mode & 0777, 8),
                         why.isEmpty() ? QString() : QStringLiteral(": ") + why)));
    }
    return done(true);
}

// Makes the recovery folder, owner-only, checks it and gives it open (-1 when it cannot be
// used). Its parent (qn's own data folder) is checked too when it is made here; one that was
// already there is where the user keeps it.
int preparePrivateFolder(const QString& folder, QString* reason)
{
    const QString parent = QFileInfo(folder).absolutePath();
    const QByteArray parentName = QFile::encodeName(parent);
    struct stat st {};
    if (::lstat(parentName.constData(), &st) != 0) {
        if (errno != ENOENT) return refuse(reason, qt_error_string(errno));
        QDir().mkpath(QFileInfo(parent).absolutePath());
        if (::mkdir(parentName.constData(), 0700) != 0 && errno != EEXIST)
            return refuse(reason,
                          QCoreApplication::translate("fw", "its folder \"%1\" cannot be made: %2")
                              .arg(shown(parent), qt_error_string(errno)));
        QString why;
        const int checked = openPrivateFolder(parent, &why);
        if (checked < 0)
            return refuse(reason,
                          QCoreApplication::translate("fw", "its folder \"%1\" cannot be used: %2")
                              .arg(shown(parent), why));
        ::close(checked);
    }
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(
            reason,
            QCoreApplication::translate("fw", "it cannot be made: %1").arg(qt_error_string(errno)));
    return openPrivateFolder(folder, reason);
}

// The recovery files hold what the user has not saved: owner-only from the moment they exist.
bool writePrivateFile(int dir, const QString& shownDir, const QString& name,
                      const QByteArray& bytes, QString* reason)
{
    AtomicFile file(dir, name, shownDir);
    return file.open(reason) && file.write(bytes, reason) && file.commit(0600, reason);
}

bool isRegularFile(int dir, const QString& name)
{
    struct stat st {};
    return ::fstatat(dir, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode);
}

// The file `name` of the folder `dir`, when it is a regular file of at most `limit` bytes: a link,
// which only someone else can have put there, is not followed.
bool readPrivateFile(int dir, const QString& name, qint64 limit, QByteArray* bytes, QString* reason)
{
    const int fd = ::openat(dir, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP)
        return fail(reason, QCoreApplication::translate("fw", "it is a symbolic link"));
    if (fd < 0) return fail(reason, qt_error_string(errno));
    QFile file;
    file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(reason, qt_error_string(errno));
    if (!S_ISREG(st.st_mode))
        return fail(reason, QCoreApplication::translate("fw", "it is not a regular file"));
    if (st.st_size > limit)
        return fail(reason,
                    QCoreApplication::translate("fw", "it is larger than %1 bytes").arg(limit));
    *bytes = file.read(st.st_size + 1);  // one more, to see it grow
    if (file.error() != QFileDevice::NoError) return fail(reason, file.errorString());
    if (bytes->size() > limit)
        return fail(reason,
                    QCoreApplication::translate("fw", "it is larger than %1 bytes").arg(limit));
    return true;
}

constexpr qsizetype kMaxRecordBytes = 1 << 16;  // a record is a path, a title and a time
}  // namespace

// A run's lock file, "<run>.lock", locked (flock) while the run lives: the system lets it go
// when the process ends, however it ends, so a lock file nobody holds is a dead run's.
class RunLock {
public:
    // The lock of `name` in `dir`, or none when a living run holds it.
    static std::unique_ptr<RunLock> take(int dir, const QString& name)
    {
        const QByteArray file = QFile::encodeName(name);
        // A run that ends removes its file: the file locked must still be the one of that name.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int fd = ::openat(dir, file.constData(),
                                    O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            if (fd < 0) return nullptr;
            struct stat held {
            }, named{};
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 ||
                !S_ISREG(held.st_mode)) {
                ::close(fd);
                return nullptr;
            }
            if (::fstatat(dir, file.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                return std::unique_ptr<RunLock>(new RunLock(dir, file, fd));
            ::close(fd);
        }
        return nullptr;
    }
    // Removes the file while still holding it, so that nobody takes a lock on a file that goes.
    ~RunLock()
    {
        ::unlinkat(m_dir, m_name.constData(), 0);
        ::close(m_fd);
    }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

private:
    RunLock(int dir, QByteArray name, int fd) : m_dir(dir), m_name(std::move(name)), m_fd(fd) {}
    int m_dir;
    QByteArray m_name;
    int m_fd;
};

QString RecoveredDocument::displayName() const { return path.isEmpty() ? title : shown(path); }

QString RecoveryManager::defaultFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/recovery");
}

RecoveryManager::RecoveryManager(Application& app, const QString& folder)
    : m_app(app), m_folder(folder.isEmpty() ? defaultFolder() : folder)
{
    m_run = QStringLiteral("%1-%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QDateTime::currentMSecsSinceEpoch());
    m_writer.setMaxThreadCount(1);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryManager::saveNow);

    // What the documents held is nobody else's to read.
    QString reason;
    if (m_folder.isEmpty()) {
        reason = QCoreApplication::translate("fw", "there is no folder for the user's data");
    } else if ((m_dir = preparePrivateFolder(m_folder, &reason)) >= 0) {
        m_lock = RunLock::take(m_dir, m_run + kLockSuffix);
        m_active = m_lock != nullptr;
        if (!m_active)
            reason = QCoreApplication::translate("fw", "its lock file \"%1\" cannot be made: %2")
                         .arg(shownPath(m_run + kLockSuffix), qt_error_string(errno));
    }
    if (!m_active)
        tellOnce(tr("The folder \"%1\" cannot be used: %2").arg(shown(m_folder), reason));
}

RecoveryManager::~RecoveryManager()
{
    m_timer.stop();
    waitForWrites();
    releaseClaims();
    m_lock.reset();
    if (m_dir >= 0) ::close(m_dir);
}

void RecoveryManager::setInterval(int seconds)
{
    m_intervalSeconds = std::max(0, seconds);
    if (m_intervalSeconds > 0 && m_active && !m_finished)
        m_timer.start(m_intervalSeconds * 1000);
    else
        m_timer.stop();
}

QString RecoveryManager::fileBase(int number) const
{
    return m_run + QLatin1Char('-') + QString::number(number);
}

QString RecoveryManager::shownPath(const QString& name) const
{
    return shown(m_folder + QLatin1Char('/') + name);
}

// The names of the folder's files (links too, and whatever else is not a folder) that start
// with `prefix` and end with `suffix`, read through the folder held.
QStringList RecoveryManager::names(const QString& prefix, const QString& suffix) const
{
    QStringList found;
    const int fd = m_dir >= 0 ? ::fcntl(m_dir, F_DUPFD_CLOEXEC, 0) : -1;
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return found;
    }
    ::rewinddir(dir);  // the duplicate shares its position with the folder held
    while (const struct dirent* entry = ::readdir(dir)) {
        if (entry->d_type == DT_DIR) continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(prefix) && name.endsWith(suffix) && !name.startsWith(QLatin1Char('.')))
            found << name;
    }
    ::closedir(dir);
    found.sort();
    return found;
}

RecoveryManager::Tracked& RecoveryManager::track(Document* doc)
{
    auto it = m_tracked.find(doc);
    if (it != m_tracked.end()) return *it;
    // Saved (unmodified again) or closed: what was kept is no longer needed.
    connect(doc, &Document::modifiedChanged, this, [this, doc](bool modified) {
        if (!modified) forget(doc);
    });
    connect(doc, &QObject::destroyed, this, [this, doc] {
        forget(doc);
        m_tracked.remove(doc);
    });
    Tracked tracked;
    tracked.number = ++m_nextNumber;
    return *m_tracked.insert(doc, tracked);
}

void RecoveryManager::saveNow()
{
    // A command part-way through a change lets timers run; its text is kept at the next tick.
    if (!m_active || m_finished || Application::isBusy()) return;
    for (Document* doc : m_app.documents())
        if (doc->isModified()) keep(doc, track(doc));
}

void RecoveryManager::keep(Document* doc, Tracked& tracked)
{
    // Stored here, on the user-interface thread that owns the document; written on the worker.
    Archive archive(Archive::Store, doc->pathName());
    doc->serialize(archive);
    if (archive.failed()) {
        setLastError(QCoreApplication::translate("fw", "\"%1\" cannot be stored: %2")
                         .arg(doc->title(), archive.error()));
        return;
    }
    QJsonObject record{{QStringLiteral("path"), doc->pathName()},
                       {QStringLiteral("title"), doc->title()},
                       {QStringLiteral("pid"), QCoreApplication::applicationPid()}};
    if (const QJsonObject note = doc->recoveryNote(); !note.isEmpty())
        record.insert(QStringLiteral("note"), note);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(archive.bytes());
    hash.addData(QJsonDocument(record).toJson(QJsonDocument::Compact));
    const QByteArray digest = hash.result();
    if (digest == tracked.digest) return;  // the same as on disk
    tracked.digest = digest;
    record.insert(QStringLiteral("time"),
                  QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));

    const QString base = fileBase(tracked.number);
    const int number = tracked.number;
    m_writer.start(
        [this, base, number, bytes = archive.bytes(), json = QJsonDocument(record).toJson()] {
            // The record last: a record always has its bytes beside it.
            QString reason;
            if (writePrivateFile(m_dir, m_folder, base + kDataSuffix, bytes, &reason) &&
                writePrivateFile(m_dir, m_folder, base + kRecordSuffix, json, &reason))
                return;
            setLastError(tr("Cannot write \"%1\": %2").arg(shownPath(base + kDataSuffix), reason));
            // Written again at the next chance.
            QMetaObject::invokeMethod(this, [this, number] {
                for (Tracked& t : m_tracked)
                    if (t.number == number) t.digest.clear();
            });
        });
}

void RecoveryManager::forget(Document* doc)
{
    auto it = m_tracked.find(doc);
    if (it == m_tracked.end()) return;
    it->digest.clear();
    const QString base = fileBase(it->number);
    queueRemoval({base + kRecordSuffix, base + kDataSuffix});
}

void RecoveryManager::queueRemoval(const QStringList& names)
{
    if (m_dir < 0) return;
    m_writer.start([dir = m_dir, names] {
        for (const QString& name : names) ::unlinkat(dir, QFile::encodeName(name).constData(), 0);
    });
}

void RecoveryManager::waitForWrites() { m_writer.waitForDone(); }

void RecoveryManager::setLastError(const QString& reason)
{
    {
        QMutexLocker locker(&m_errorMutex);
        m_lastError = reason;
    }
    // Told on the user-interface thread, whichever thread failed.
    QMetaObject::invokeMethod(this, [this, reason] { tellOnce(reason); });
}

void RecoveryManager::tellOnce(const QString& reason)
{
    if (m_told) return;
    m_told = true;
    QString why = reason;
    if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
    messageBox(tr("Changes not yet saved are not being kept for crash recovery. %1").arg(why),
               MessageButtons::Ok, MessageIcon::Warning);
}

QString RecoveryManager::lastError() const
{
    QMutexLocker locker(&m_errorMutex);
    return m_lastError;
}

bool RecoveryManager::claimRun(const QString& run)
{
    if (run == m_run) return false;
    if (m_claims.count(run)) return true;
    // Taken only when no living process holds it (a crashed run's lock is nobody's).
    std::unique_ptr<RunLock> lock = RunLock::take(m_dir, run + kLockSuffix);
    if (!lock) return false;
    m_claims.emplace(run, std::move(lock));
    return true;
}

void RecoveryManager::releaseClaims() { m_claims.clear(); }  // unlocking removes each lock file

QList<RecoveredDocument> RecoveryManager::findRecoverable()
{
    QList<RecoveredDocument> found;
    if (!m_active) return found;
    const QDir dir(m_folder);
    QSet<QString> recorded;
    // Links too: only regular files are read, and a link, which only someone else can have put
    // here, is removed, never followed.
    for (const QString& name : names({}, kRecordSuffix)) {
        if (!claimRun(runOf(name))) continue;
        RecoveredDocument doc;
        doc.recordFile = dir.filePath(name);
        doc.dataFile = doc.recordFile.chopped(kRecordSuffix.size()) + kDataSuffix;
        QByteArray json;
        const QJsonObject record = readPrivateFile(m_dir, name, kMaxRecordBytes, &json, nullptr)
                                       ? QJsonDocument::fromJson(json).object()
                                       : QJsonObject();
        if (record.isEmpty() || !isRegularFile(m_dir, QFileInfo(doc.dataFile).fileName())) {
            // Nothing that could be restored: a record cut short or planted, or one without
            // its bytes.
            discard(doc);
            continue;
        }
        doc.path = record.value(QStringLiteral("path")).toString();
        doc.title = record.value(QStringLiteral("title")).toString();
        doc.time = QDateTime::fromString(record.value(QStringLiteral("time")).toString(),
                                         Qt::ISODateWithMs);
        doc.pid = record.value(QStringLiteral("pid")).toInteger();
        doc.note = record.value(QStringLiteral("note")).toObject();
        recorded.insert(doc.dataFile);
        found.append(doc);
    }
    // The bytes of a document whose first record never got written (the run died in between)
    // have no name to offer them under.
    for (const QString& name : names({}, kDataSuffix))
        if (!recorded.contains(dir.filePath(name)) && claimRun(runOf(name))) queueRemoval({name});
    // Locks of dead runs that kept nothing.
    for (const QString& name : names({}, kLockSuffix)) claimRun(name.chopped(kLockSuffix.size()));
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.time < b.time; });
    return found;
}

void RecoveryManager::offerRestore()
{
    const QList<RecoveredDocument> found = findRecoverable();
    for (const RecoveredDocument& doc : found) {
        const QString when = doc.time.isValid()
                                 ? QLocale().toString(doc.time.toLocalTime(), QLocale::ShortFormat)
                                 : QCoreApplication::translate("fw", "an unknown time");
        const QString text =
            QCoreApplication::translate(
                "fw", "%1 did not end normally, and the changes to \"%2\" were not saved "
                      "(last kept %3).\n\nRestore them? Yes restores the document, No "
                      "discards the changes, Cancel asks again at the next start.")
                .arg(m_app.appName(), doc.displayName(), when);
        const int answer = messageBox(text, MessageButtons::YesNoCancel, MessageIcon::Question);
        if (answer == IDYES)
            restore(doc);
        else if (answer == IDNO)
            discard(doc);
    }
    waitForWrites();
    releaseClaims();
}

Document* RecoveryManager::restore(const RecoveredDocument& recovered)
{
    const auto& templates = m_app.documentTemplates();
    if (templates.empty()) return nullptr;
    QByteArray bytes;
    QString reason;
    if (!readPrivateFile(m_dir, QFileInfo(recovered.dataFile).fileName(), kMaxDocumentFileBytes,
                         &bytes, &reason)) {
        messageBox(tr("Cannot restore \"%1\" from \"%2\": %3")
                       .arg(recovered.displayName(), shown(recovered.dataFile), reason),
                   MessageButtons::Ok, MessageIcon::Error);
        return nullptr;
    }
    // A new document's window, given the kept contents and, when it had one, its file name.
    Document* doc = templates.front()->openDocumentFile(QString(), true);
    if (!doc) return nullptr;
    doc->deleteContents();
    Archive archive(Archive::Load, recovered.path.isEmpty() ? recovered.dataFile : recovered.path,
                    std::move(bytes));
    doc->serialize(archive);
    if (archive.failed()) {
        doc->onCloseDocument();
        messageBox(tr("Cannot restore \"%1\" from \"%2\": %3")
                       .arg(recovered.displayName(), shown(recovered.dataFile), archive.error()),
                   MessageButtons::Ok, MessageIcon::Error);
        return nullptr;
    }
    doc->restoreRecoveryNote(recovered.note);
    if (!recovered.path.isEmpty()) doc->setPathName(recovered.path, false);
    doc->setModified(true);
    doc->updateAllViews();
    // Kept under this run before the old files go, so that no moment holds it nowhere.
    if (m_active && !m_finished) {
        Tracked& tracked = track(doc);
        keep(doc, tracked);
        waitForWrites();
        if (isRegularFile(m_dir, fileBase(tracked.number) + kRecordSuffix)) discard(recovered);
    }
    return doc;
}

void RecoveryManager::discard(const RecoveredDocument& doc)
{
    queueRemoval({QFileInfo(doc.recordFile).fileName(), QFileInfo(doc.dataFile).fileName()});
}

void RecoveryManager::finish()
{
    if (m_finished) return;
    m_timer.stop();
    QSet<QString> kept;
    for (Document* doc : m_app.documents()) {
        if (!doc->isModified()) continue;
        Tracked& tracked = track(doc);
        keep(doc, tracked);
        kept << fileBase(tracked.number);
    }
    m_finished = true;
    waitForWrites();
    for (Document* doc : m_tracked.keys()) disconnect(doc, nullptr, this, nullptr);
    m_tracked.clear();
    QStringList gone;
    for (const QString& name : names(m_run + QLatin1Char('-'), {}))
        if (!kept.contains(name.left(name.lastIndexOf(QLatin1Char('.'))))) gone << name;
    queueRemoval(gone);
    waitForWrites();
    releaseClaims();
    m_lock.reset();
}

}  // namespace fw
