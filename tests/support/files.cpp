/*
 * Reads and writes whole files through QFile and changes a folder's immutable flag through ioctl,
 * with failures reported in the return value. The functions share no state, and each closes what
 * it opened.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>

#include "tests/support/testsupport.h"

namespace testsupport {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QFile buffers, so a full disk may show only at the flush.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

bool setImmutable(const QString& folder, bool on)
{
    // O_NOFOLLOW refuses a symbolic link, so the flag cannot land on another folder.
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // Skipped when the flags could not be read: they are set as a whole, and the others would be
    // lost.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

}  // namespace testsupport
