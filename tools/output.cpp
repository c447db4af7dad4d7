#include "tools/output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file being written, removed when a signal ends the program.
char pendingTemporary[4096];

void RemovePendingAndDie(int signal)
{
    if (pendingTemporary[0])
        unlink(pendingTemporary);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void GuardTemporary(const std::string& path)
{
    std::snprintf(pendingTemporary, sizeof pendingTemporary, "%s", path.c_str());
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(signal, RemovePendingAndDie);
}

void ReleaseTemporary()
{
    pendingTemporary[0] = 0;
}

bool WriteAll(int fd, const char* data, std::size_t count, std::string& error)
{
    while (count > 0) {
        const ssize_t done = write(fd, data, count);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            return false;
        }
        data += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

bool WriteBoth(int fd, const char* data, std::size_t count, const char* tail, std::string& error)
{
    return WriteAll(fd, data, count, error) &&
           (!tail || WriteAll(fd, tail, std::strlen(tail), error));
}

bool CloseChecked(int fd, std::string& error)
{
    if (close(fd) == 0)
        return true;
    error = std::strerror(errno);
    return false;
}

// The file a rename must replace: the target of a link to a regular file, else the path.
std::string RenameTarget(const std::string& path)
{
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = realpath(path.c_str(), nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
    }
    return path;
}

// Makes what was written to `fd` durable before it is renamed into place.
bool SyncChecked(int fd, std::string& error)
{
    if (fsync(fd) == 0)
        return true;
    error = std::strerror(errno);
    return false;
}

// Makes a rename in `folder` durable. A folder that cannot be synced on this file system
// (EINVAL) has nothing to make durable.
bool SyncFolder(const std::string& folder, std::string& error)
{
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    if (!synced)
        error = std::strerror(errno);
    close(fd);
    return synced;
}

bool WriteAtomically(const std::string& path, const struct stat* existing, const char* data,
                     std::size_t count, const char* tail, std::string& error)
{
    const std::string target = RenameTarget(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    // A short name of its own: one derived from the target's would outgrow NAME_MAX.
    std::string temporary = folder + ".qnf-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    GuardTemporary(temporary);
    // The replacement is a new file of whoever runs qnfilter: setuid, setgid and sticky bits
    // meant for the old owner's file must not pass to it.
    mode_t mode;
    if (existing) {
        mode = existing->st_mode & 0777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0;
    if (!ok)
        error = std::strerror(errno);
    ok = ok && WriteBoth(fd, data, count, tail, error) && SyncChecked(fd, error);
    const bool closed = close(fd) == 0; // a full disk may show only here
    if (ok && !closed) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        unlink(temporary.c_str());
    ReleaseTemporary();
    return ok && SyncFolder(folder, error);
}

} // namespace

bool WriteOutput(const std::string& path, const char* data, std::size_t count, const char* tail,
                 std::string& error)
{
    if (path.empty())
        return WriteBoth(STDOUT_FILENO, data, count, tail, error);
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            error = std::strerror(errno);
            return false;
        }
        return WriteAtomically(path, nullptr, data, count, tail, error);
    }
    if (S_ISREG(status.st_mode))
        return WriteAtomically(path, &status, data, count, tail, error);
    if (S_ISDIR(status.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const bool ok = WriteBoth(fd, data, count, tail, error);
    return CloseChecked(fd, error) && ok;
}
