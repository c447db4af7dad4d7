#include "framework/recovery.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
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

QString ownerName(uid_t uid)
{
    const struct passwd* user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

// True when `path` is a folder of this user that nobody else may enter, after taking away what
// group and others had. Opened without following a link, and checked through what was opened,
// so that what is checked is what the path names.
bool isPrivateFolder(const QString& path, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return fail(reason, QStringLiteral("it is a symbolic link, and the folder it leads "
                                               "to may be open to others"));
        if (error == ENOTDIR) return fail(reason, QStringLiteral("it is a file, not a folder"));
        return fail(reason, qt_error_string(error));
    }
    const auto done = [fd](bool ok) {
        ::close(fd);
        return ok;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return done(fail(reason, qt_error_string(errno)));
    if (st.st_uid != ::geteuid())
        return done(
            fail(reason, QStringLiteral("it belongs to the user %1").arg(ownerName(st.st_uid))));
    if (st.st_mode & 077) {
        // Taken away, then looked at again: a file system may ignore the change.
        const QString why = ::fchmod(fd, 0700) == 0 ? QString() : qt_error_string(errno);
        if (::fstat(fd, &st) != 0 || (st.st_mode & 077))
            return done(
                fail(reason, QStringLiteral("others may open it (mode %1), and it cannot "
                                            "be made private%2")
                                 .arg(QString::number(st.st_mode & 0777, 8),
                                      why.isEmpty() ? QString() : QStringLiteral(": ") + why)));
    }
    return done(true);
}

// Makes the recovery folder, owner-only, and checks it. Its parent (qn's own data folder) is
// checked too when it is made here; one that was already there is where the user keeps it.
bool preparePrivateFolder(const QString& folder, QString* reason)
{
    const QString parent = QFileInfo(folder).absolutePath();
    const QByteArray parentName = QFile::encodeName(parent);
    struct stat st {};
    if (::lstat(parentName.constData(), &st) != 0) {
        if (errno != ENOENT) return fail(reason, qt_error_string(errno));
        QDir().mkpath(QFileInfo(parent).absolutePath());
        if (::mkdir(parentName.constData(), 0700) != 0 && errno != EEXIST)
            return fail(reason, QStringLiteral("its folder \"%1\" cannot be made: %2")
                                    .arg(shown(parent), qt_error_string(errno)));
        QString why;
        if (!isPrivateFolder(parent, &why))
            return fail(
                reason,
                QStringLiteral("its folder \"%1\" cannot be used: %2").arg(shown(parent), why));
    }
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return fail(reason, QStringLiteral("it cannot be made: %1").arg(qt_error_string(errno)));
    return isPrivateFolder(folder, reason);
}

// The recovery files hold what the user has not saved: owner-only from the moment they exist.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    AtomicFile file(path);
    return file.open(reason) && file.write(bytes, reason) && file.commit(0600, reason);
}

bool isRegularFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

constexpr qsizetype kMaxRecordBytes = 1 << 16;  // a record is a path, a title and a time
}  // namespace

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
        reason = QStringLiteral("there is no folder for the user's data");
    } else if (preparePrivateFolder(m_folder, &reason)) {
        m_lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + m_run + kLockSuffix);
        m_lock->setStaleLockTime(0);  // stale only when its process is gone, however old
        m_active = m_lock->tryLock(0);
        if (!m_active)
            reason = QStringLiteral("its lock file \"%1\" cannot be made")
                         .arg(shown(m_lock->fileName()));
    }
    if (!m_active)
        tellOnce(tr("The folder \"%1\" cannot be used: %2").arg(shown(m_folder), reason));
}

RecoveryManager::~RecoveryManager()
{
    m_timer.stop();
    waitForWrites();
    releaseClaims();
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
    return m_folder + QLatin1Char('/') + m_run + QLatin1Char('-') + QString::number(number);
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
        setLastError(
            QStringLiteral("\"%1\" cannot be stored: %2").arg(doc->title(), archive.error()));
        return;
    }
    QJsonObject record{{QStringLiteral("path"), doc->pathName()},
                       {QStringLiteral("title"), doc->title()},
                       {QStringLiteral("pid"), QCoreApplication::applicationPid()}};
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
            if (writePrivateFile(base + kDataSuffix, bytes, &reason) &&
                writePrivateFile(base + kRecordSuffix, json, &reason))
                return;
            setLastError(tr("Cannot write \"%1\": %2").arg(shown(base + kDataSuffix), reason));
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

void RecoveryManager::queueRemoval(const QStringList& files)
{
    m_writer.start([files] {
        for (const QString& f : files) QFile::remove(f);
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
    // Taken only when no living process holds it (a crashed run's lock is stale).
    auto lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + run + kLockSuffix);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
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
    // Links too (System lists those that lead nowhere): only regular files are read, and a
    // link, which only someone else can have put here, is removed, never followed.
    const QDir::Filters entries = QDir::Files | QDir::System;
    for (const QString& name : dir.entryList({QLatin1Char('*') + kRecordSuffix}, entries)) {
        if (!claimRun(runOf(name))) continue;
        RecoveredDocument doc;
        doc.recordFile = dir.filePath(name);
        doc.dataFile = doc.recordFile.chopped(kRecordSuffix.size()) + kDataSuffix;
        QByteArray json;
        const QJsonObject record =
            readDocumentFile(doc.recordFile, &json, nullptr, Links::Refuse) &&
                    json.size() <= kMaxRecordBytes
                ? QJsonDocument::fromJson(json).object()
                : QJsonObject();
        if (record.isEmpty() || !isRegularFile(doc.dataFile)) {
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
        recorded.insert(doc.dataFile);
        found.append(doc);
    }
    // The bytes of a document whose first record never got written (the run died in between)
    // have no name to offer them under.
    for (const QString& name : dir.entryList({QLatin1Char('*') + kDataSuffix}, entries))
        if (!recorded.contains(dir.filePath(name)) && claimRun(runOf(name)))
            QFile::remove(dir.filePath(name));
    // Locks of dead runs that kept nothing.
    for (const QString& name : dir.entryList({QLatin1Char('*') + kLockSuffix}, QDir::Files))
        claimRun(name.chopped(kLockSuffix.size()));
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
                                 : QStringLiteral("an unknown time");
        const QString text =
            QStringLiteral("%1 did not end normally, and the changes to \"%2\" were not saved "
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
    if (!readDocumentFile(recovered.dataFile, &bytes, &reason, Links::Refuse)) {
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
    if (!recovered.path.isEmpty()) doc->setPathName(recovered.path, false);
    doc->setModified(true);
    doc->updateAllViews();
    // Kept under this run before the old files go, so that no moment holds it nowhere.
    if (m_active && !m_finished) {
        Tracked& tracked = track(doc);
        keep(doc, tracked);
        waitForWrites();
        if (QFileInfo::exists(fileBase(tracked.number) + kRecordSuffix)) discard(recovered);
    }
    return doc;
}

void RecoveryManager::discard(const RecoveredDocument& doc)
{
    queueRemoval({doc.recordFile, doc.dataFile});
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
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({m_run + QStringLiteral("-*")}, QDir::Files)) {
        const QString path = dir.filePath(name);
        if (!kept.contains(path.left(path.lastIndexOf(QLatin1Char('.'))))) QFile::remove(path);
    }
    releaseClaims();
    if (m_lock) m_lock->unlock();
}

}  // namespace fw
