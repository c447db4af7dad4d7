#include "framework/atomicfile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace fw {
namespace {
// Gives false in every case, so callers can return its result directly; `reason` may be null.
bool fail(QString* reason, const QString& why)
{
    if (reason) *reason = why;
    return false;
}

// Reads errno when called, so nothing that may change errno can come between the failed call and
// this one.
QString lastError() { return qt_error_string(errno); }

// ".qn-" and six letters or digits: 62^6 names, tried until one is free.
QByteArray temporaryName()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = ".qn-";
    // sizeof counts the closing null as well: 63 - 1 = 62, and bounded() excludes its limit, so
    // the index runs from 0 to 61.
    for (int i = 0; i < 6; ++i)
        name += kChars[QRandomGenerator::system()->bounded(int(sizeof kChars - 1))];
    return name + ".tmp";
}

constexpr int kNameAttempts = 100;

// Linux shows the umask in /proc; elsewhere it can only be read by setting it, which for that
// moment narrows what other threads create.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(mask & 0777);
        }
    }
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

// The temporary files pending, where a signal handler can reach them: a folder descriptor and
// a name each, claimed and given back without locks. kFree marks a slot nobody holds, kTaken
// one whose name is being written.
constexpr int kFree = -1;
constexpr int kTaken = -2;
constexpr int kPendingSlots = 64;
struct Pending {
    std::atomic<int> folder{kFree};
    char name[24] = {};
};
Pending pending[kPendingSlots];
static_assert(std::atomic<int>::is_always_lock_free);

void removePendingAndDie(int signal)
{
    for (Pending& p : pending) {
        const int folder = p.folder.load();
        if (folder >= 0) ::unlinkat(folder, p.name, 0);
    }
    // SA_RESETHAND gave the signal back its default; it ends the process once this returns.
    ::raise(signal);
}

void removePendingOnSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) ||
                old.sa_handler != SIG_DFL)
                continue;  // the program handles it itself
            struct sigaction action {};
            action.sa_handler = removePendingAndDie;
            action.sa_flags = SA_RESETHAND;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

int claimPending(int folder, const QByteArray& name)
{
    if (name.size() >= int(sizeof Pending::name)) return -1;
    for (int i = 0; i < kPendingSlots; ++i) {
        int expected = kFree;
        if (!pending[i].folder.compare_exchange_strong(expected, kTaken)) continue;
        std::memcpy(pending[i].name, name.constData(), size_t(name.size()) + 1);
        pending[i].folder.store(folder);
        return i;
    }
    return -1;  // more files at once than slots: only a signal then leaves one behind
}

void releasePending(int& slot)
{
    if (slot >= 0) pending[slot].folder.store(kFree);
    slot = -1;
}

// Writes all of `size` bytes at `data` into `fd`.
bool writeAll(int fd, const char* data, size_t size, QString* reason)
{
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        // A write that stops short says why when tried again; one that says nothing is a device
        // that takes no more.
        if (n < 0) return fail(reason, lastError());
        if (n == 0)
            return fail(reason,
                        QCoreApplication::translate("fw", "only %1 of %2 bytes could be written")
                            .arg(written)
                            .arg(size));
        written += size_t(n);
    }
    return true;
}
}  // namespace

AtomicFile::AtomicFile(const QString& path, Target target)
    : m_path(QFileInfo(path).absoluteFilePath()),
      m_target(target),
      m_name(QFile::encodeName(QFileInfo(path).fileName())),
      m_tempFolder(QFileInfo(m_path).absolutePath())
{}

AtomicFile::AtomicFile(int folder, const QString& name, const QString& shownFolder)
    : m_path(shownFolder + QLatin1Char('/') + name),
      m_name(QFile::encodeName(name)),
      m_tempFolder(shownFolder),
      m_folder(::fcntl(folder, F_DUPFD_CLOEXEC, 0)),
      m_heldFolder(true)
{}

AtomicFile::~AtomicFile()
{
    cancel();
    if (m_device >= 0) ::close(m_device);
    if (m_folder >= 0) ::close(m_folder);
}

QString AtomicFile::temporaryPath() const
{
    if (m_tempName.isEmpty()) return {};
    return m_tempFolder + QLatin1Char('/') + QFile::decodeName(m_tempName);
}

mode_t AtomicFile::modeFor(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 0777;
    return 0666 & ~currentUmask();
}

bool AtomicFile::resolveOutput(QString* reason)
{
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT && ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            return fail(reason, QCoreApplication::translate(
                                    "fw", "it is a symbolic link to \"%1\", which does not "
                                          "exist")
                                    .arg(QDir::toNativeSeparators(QFile::symLinkTarget(m_path))));
        if (error != ENOENT) return fail(reason, qt_error_string(error));
        m_mode = modeFor(m_path);  // a new file
    } else if (S_ISDIR(st.st_mode)) {
        return fail(reason, QCoreApplication::translate("fw", "it is a folder"));
    } else if (S_ISREG(st.st_mode)) {
        // The file a link leads to is the one replaced; the link stays.
        const QString target = QFileInfo(m_path).canonicalFilePath();
        if (!target.isEmpty() && target != m_path) {
            m_path = target;
            m_name = QFile::encodeName(QFileInfo(target).fileName());
            m_tempFolder = QFileInfo(target).absolutePath();
        }
        m_mode = st.st_mode & 0777;
    } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        if (!openInPlace(name, reason)) return false;
    } else {
        return fail(
            reason,
            S_ISBLK(st.st_mode)
                ? QCoreApplication::translate("fw", "it is a block device, which is not written")
                : QCoreApplication::translate("fw", "it is a socket, which takes no file"));
    }
    m_resolved = true;
    return true;
}

bool AtomicFile::openInPlace(const QByteArray& name, QString* reason)
{
    // Not blocking: a named pipe would wait for a reader, maybe forever.
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO)
        return fail(reason, QCoreApplication::translate(
                                "fw", "it is a named pipe that no program is reading"));
    if (fd < 0) return fail(reason, lastError());
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return fail(reason,
                    QCoreApplication::translate("fw", "it was replaced while it was opened"));
    }
    m_device = fd;
    // Gathered where temporary files go: the device's folder (/dev) is no place for them.
    m_tempFolder = QDir::tempPath();
    return true;
}

bool AtomicFile::open(QString* reason)
{
    if (isOpen()) return true;
    if (m_name.isEmpty())
        return fail(reason, QCoreApplication::translate("fw", "it has no file name"));
    if (m_target == Target::Output && !m_resolved && !resolveOutput(reason)) return false;
    if (m_folder < 0 && m_heldFolder)
        return fail(reason, QCoreApplication::translate("fw", "its folder \"%1\" is no longer open")
                                .arg(QDir::toNativeSeparators(m_tempFolder)));
    if (m_folder < 0) {
        m_folder =
            ::open(QFile::encodeName(m_tempFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0)
            return fail(reason,
                        QCoreApplication::translate("fw", "its folder \"%1\" cannot be opened: %2")
                            .arg(QDir::toNativeSeparators(m_tempFolder), lastError()));
    }
    struct stat st {};
    if (!writesInPlace() && ::fstatat(m_folder, m_name.constData(), &st, 0) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(reason, QCoreApplication::translate("fw", "it is a folder"));
        if (::faccessat(m_folder, m_name.constData(), W_OK, AT_EACCESS) != 0)
            return fail(reason, QCoreApplication::translate("fw", "it is read-only"));
    }
    removePendingOnSignals();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray name = temporaryName();
        // Claimed before it exists: a signal between the two would otherwise leave it behind
        // (removing a name not yet made does nothing).
        m_slot = claimPending(m_folder, name);
        m_fd = ::openat(m_folder, name.constData(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_tempName = name;
            return true;
        }
        const int error = errno;
        releasePending(m_slot);
        errno = error;
        if (errno != EEXIST) break;
    }
    return fail(reason,
                QCoreApplication::translate("fw", "no temporary file can be made in \"%1\": %2")
                    .arg(QDir::toNativeSeparators(m_tempFolder), lastError()));
}

bool AtomicFile::write(const QByteArray& bytes, QString* reason)
{
    if (!isOpen()) return fail(reason, QCoreApplication::translate("fw", "it is not open"));
    return writeAll(m_fd, bytes.constData(), size_t(bytes.size()), reason);
}

bool AtomicFile::copyInPlace(QString* reason)
{
    // A reader that goes away fails the write with EPIPE instead of ending the program: the
    // signal is held back in this thread and taken, unseen, when it came.
    sigset_t pipe, before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    bool ok = true;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (off_t at = 0; ok;) {
        const ssize_t n = ::pread(m_fd, chunk.data(), size_t(chunk.size()), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = fail(reason, lastError());
        if (n <= 0) break;
        ok = writeAll(m_device, chunk.constData(), size_t(n), reason);
        if (!ok && errno == EPIPE) {
            fail(reason, QCoreApplication::translate(
                             "fw", "the program reading it stopped before the end"));
            const struct timespec now {};
            if (!sigismember(&before, SIGPIPE)) sigtimedwait(&pipe, nullptr, &now);
        }
        at += n;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (::close(std::exchange(m_device, -1)) != 0 && ok) ok = fail(reason, lastError());
    return ok;
}

bool AtomicFile::commit(QString* reason) { return commit(m_mode, reason); }

bool AtomicFile::commit(mode_t mode, QString* reason)
{
    if (!isOpen()) return fail(reason, QCoreApplication::translate("fw", "it is not open"));
    auto failed = [this, reason](const QString& why) {
        cancel();
        return fail(reason, why);
    };
    // The name must still hold the file made here: whoever wrote it by path could have been
    // handed another.
    struct stat mine {
    }, named{};
    if (::fstat(m_fd, &mine) != 0 ||
        ::fstatat(m_folder, m_tempName.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        mine.st_dev != named.st_dev || mine.st_ino != named.st_ino)
        return failed(QCoreApplication::translate(
                          "fw", "its temporary file \"%1\" was replaced while it was written")
                          .arg(QDir::toNativeSeparators(temporaryPath())));
    if (writesInPlace()) {
        QString why;
        if (!copyInPlace(&why)) return failed(why);
        cancel();
        return true;
    }
    // Only the permission bits: setuid, setgid and sticky were meant for the old file's owner.
    if (::fchmod(m_fd, mode & 0777) != 0) return failed(lastError());
    if (::fsync(m_fd) != 0) return failed(lastError());
    if (::close(std::exchange(m_fd, -1)) != 0) return failed(lastError());
    if (::renameat(m_folder, m_tempName.constData(), m_folder, m_name.constData()) != 0)
        return failed(lastError());
    m_tempName.clear();
    releasePending(m_slot);
    // The folder's entry for the renamed file reaches the disk only when the folder is synced.
    ::fsync(m_folder);
    return true;
}

void AtomicFile::cancel()
{
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
    if (!m_tempName.isEmpty()) ::unlinkat(m_folder, m_tempName.constData(), 0);
    m_tempName.clear();
    releasePending(m_slot);
}

}  // namespace fw
