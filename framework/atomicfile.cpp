/*
 * Puts new contents in a temporary file beside the target and swaps it in by rename. open() holds
 * the folder open and creates the file relative to that descriptor, write() appends to it, and
 * commit() checks, syncs, closes and renames it. A valid m_fd means writing is in progress, and a
 * non-empty m_tempName means a name is left to remove; cancel() clears both, from a failed
 * commit() or the destructor.
 */
#include "framework/atomicfile.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
            // For "Umask:\t0022", mid(6) leaves "\t0022", which trims to "0022" and reads in base
            // 8 as 022.
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(mask & 0777);
        }
    }
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}
}  // namespace

// The path is made absolute here, so a later change of working directory does not move the target.
AtomicFile::AtomicFile(const QString& path)
    : m_path(QFileInfo(path).absoluteFilePath()),
      m_name(QFile::encodeName(QFileInfo(path).fileName()))
{}

AtomicFile::~AtomicFile()
{
    // cancel() comes first because its unlinkat() needs the folder descriptor.
    cancel();
    if (m_folder >= 0) ::close(m_folder);
}

QString AtomicFile::temporaryPath() const
{
    if (m_tempName.isEmpty()) return {};
    return QFileInfo(m_path).absolutePath() + QLatin1Char('/') + QFile::decodeName(m_tempName);
}

mode_t AtomicFile::modeFor(const QString& path)
{
    struct stat st {};
    // stat() follows a link, so the mode is that of the file it leads to. Anything missing or not
    // a regular file gets the new-file mode: with umask 022, 0666 becomes 0644.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    return 0666 & ~currentUmask();
}

bool AtomicFile::open(QString* reason)
{
    if (isOpen()) return true;
    if (m_name.isEmpty()) return fail(reason, QStringLiteral("it has no file name"));
    const QString folder = QFileInfo(m_path).absolutePath();
    // The descriptor outlives cancel() and commit(), so opening again reuses it. Later steps name
    // files relative to it and stay in this folder even if its path changes.
    if (m_folder < 0) {
        m_folder =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0)
            return fail(reason, QStringLiteral("its folder \"%1\" cannot be opened: %2")
                                    .arg(QDir::toNativeSeparators(folder), lastError()));
    }
    struct stat st {};
    // A target that cannot be examined, such as one not there yet, passes on to the creation
    // below.
    if (::fstatat(m_folder, m_name.constData(), &st, 0) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(reason, QStringLiteral("it is a folder"));
        // Renaming needs write permission on the folder only, so without this test a read-only
        // file would be replaced. AT_EACCESS tests with the effective ids, those that opening a
        // file uses.
        if (::faccessat(m_folder, m_name.constData(), W_OK, AT_EACCESS) != 0)
            return fail(reason, QStringLiteral("it is read-only"));
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray name = temporaryName();
        m_fd = ::openat(m_folder, name.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_tempName = name;
            return true;
        }
        // Only a name already taken is worth another try; a full disk or a forbidden folder would
        // fail the same way each time.
        if (errno != EEXIST) break;
    }
    return fail(reason, QStringLiteral("no temporary file can be made in \"%1\": %2")
                            .arg(QDir::toNativeSeparators(folder), lastError()));
}

bool AtomicFile::write(const QByteArray& bytes, QString* reason)
{
    if (!isOpen()) return fail(reason, QStringLiteral("it is not open"));
    qsizetype written = 0;
    // One call may take only part: if 4 of 10 bytes go, the next starts at offset 4 with 6 left.
    // Empty `bytes` succeed without a write.
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        // A write that stops short says why when tried again; one that says nothing is a device
        // that takes no more.
        if (n < 0) return fail(reason, lastError());
        if (n == 0)
            return fail(reason, QStringLiteral("only %1 of %2 bytes could be written")
                                    .arg(written)
                                    .arg(bytes.size()));
        written += n;
    }
    return true;
}

bool AtomicFile::commit(mode_t mode, QString* reason)
{
    if (!isOpen()) return fail(reason, QStringLiteral("it is not open"));
    // The argument, lastError() included, is evaluated before cancel() runs, so closing and
    // unlinking cannot change the errno reported.
    auto failed = [this, reason](const QString& why) {
        cancel();
        return fail(reason, why);
    };
    // The name must still hold the file made here: whoever wrote it by path could have been
    // handed another.
    struct stat mine {
    }, named{};
    // Device and inode together identify a file: the descriptor gives those of the file made here,
    // the name those of whatever holds it now, a link itself included.
    if (::fstat(m_fd, &mine) != 0 ||
        ::fstatat(m_folder, m_tempName.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        mine.st_dev != named.st_dev || mine.st_ino != named.st_ino)
        return failed(QStringLiteral("its temporary file \"%1\" was replaced while it was written")
                          .arg(QDir::toNativeSeparators(temporaryPath())));
    if (::fchmod(m_fd, mode & 07777) != 0) return failed(lastError());
    // The contents must be on disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(m_fd) != 0) return failed(lastError());
    // m_fd becomes -1 before the result is known, so after a failed close cancel() does not close
    // the same number again.
    if (::close(std::exchange(m_fd, -1)) != 0) return failed(lastError());
    if (::renameat(m_folder, m_tempName.constData(), m_folder, m_name.constData()) != 0)
        return failed(lastError());
    // The file now bears the target's name; with this cleared, the destructor's cancel() has
    // nothing to unlink.
    m_tempName.clear();
    // The folder's entry for the renamed file reaches the disk only when the folder is synced.
    ::fsync(m_folder);
    return true;
}

void AtomicFile::cancel()
{
    // Each part is skipped when already done, so repeated calls do nothing.
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
    if (!m_tempName.isEmpty()) ::unlinkat(m_folder, m_tempName.constData(), 0);
    m_tempName.clear();
}

}  // namespace fw
