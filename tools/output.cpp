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

// A pipe of the default 64 KiB holds one Write: the writer then waits for its reader after
// every piece. A larger one (best effort: the system may refuse) lets both run at once.
void WidenPipe(int fd)
{
    constexpr int PIPE_SIZE = 1 << 20;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) fcntl(fd, F_SETPIPE_SZ, PIPE_SIZE);
}

// The temporary file being written, removed when a signal ends the program.
char pendingTemporary[4096];

void RemovePendingAndDie(int signal)
{
    if (pendingTemporary[0]) unlink(pendingTemporary);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void GuardTemporary(const std::string& path)
{
    std::snprintf(pendingTemporary, sizeof pendingTemporary, "%s", path.c_str());
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, RemovePendingAndDie);
}

void ReleaseTemporary() { pendingTemporary[0] = 0; }

bool CloseChecked(int fd, std::string& error)
{
    if (close(fd) == 0) return true;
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
    if (fsync(fd) == 0) return true;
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
    if (!synced) error = std::strerror(errno);
    close(fd);
    return synced;
}

}  // namespace

Output::~Output() { Abandon(); }

bool Output::IsPipe(const std::string& path)
{
    struct stat status;
    const int got = path.empty() ? fstat(STDOUT_FILENO, &status) : stat(path.c_str(), &status);
    return got == 0 && S_ISFIFO(status.st_mode);
}

void Output::Abandon()
{
    if (fd > STDOUT_FILENO) close(fd);
    fd = -1;
    if (!temporary.empty()) {
        unlink(temporary.c_str());
        temporary.clear();
        ReleaseTemporary();
    }
}

bool Output::Open(const std::string& path, std::string& error)
{
    name = path.empty() ? "standard output" : path;
    if (path.empty()) {
        fd = STDOUT_FILENO;
        WidenPipe(fd);
        return true;
    }
    struct stat status;
    const bool exists = stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        error = std::strerror(errno);
        return false;
    }
    if (exists && S_ISDIR(status.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        WidenPipe(fd);
        return true;
    }
    target = RenameTarget(path);
    const std::size_t slash = target.rfind('/');
    folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    // A short name of its own: one derived from the target's would outgrow NAME_MAX.
    std::string pending = folder + ".qnf-XXXXXX";
    fd = mkstemp(pending.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    temporary = pending;
    GuardTemporary(temporary);
    // The replacement is a new file of whoever runs qnfilter: setuid, setgid and sticky bits
    // meant for the old owner's file must not pass to it.
    mode_t mode;
    if (exists) {
        mode = status.st_mode & 0777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fd, mode) != 0) {
        error = std::strerror(errno);
        Abandon();
        return false;
    }
    return true;
}

bool Output::Write(const void* data, std::size_t count, std::string& error)
{
    constexpr std::size_t PIPE_BUFFER = 64 << 10;
    const char* from = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t done = write(fd, from, count < PIPE_BUFFER ? count : PIPE_BUFFER);
        if (done < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        from += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

bool Output::Commit(std::string& error)
{
    if (temporary.empty()) {
        const int written = fd;
        fd = -1;
        return written == STDOUT_FILENO || CloseChecked(written, error);
    }
    bool ok = SyncChecked(fd, error);
    const int written = fd;
    fd = -1;
    ok = CloseChecked(written, error) && ok;  // a full disk may show only here
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        Abandon();
        return false;
    }
    temporary.clear();
    ReleaseTemporary();
    return SyncFolder(folder, error);
}
