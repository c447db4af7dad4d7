#include "tools/output.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Writes to a pipe gather into huge pages, handed over one at a time. Where the system gives
// no huge pages, each would take 512 faults to fill, which cost more than the copy a write
// makes. They are mapped and unmapped a span at a time: an unmapping interrupts every
// processor that runs one of qnfilter's threads, and under load one such wait took
// milliseconds.
constexpr std::size_t HUGE_PAGE = 2 << 20;
constexpr std::size_t SPAN = 4 * HUGE_PAGE;

bool HugePagesOnRequest()
{
    std::FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!file) return false;
    char line[128] = "";
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read && (std::strstr(line, "[always]") || std::strstr(line, "[madvise]"));
}

// A fresh span of SPAN bytes on a boundary of a huge page, so that huge pages can back it.
char* MapSpan()
{
    void* mapped =
        mmap(nullptr, SPAN + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + SPAN), start + HUGE_PAGE - aligned);
    char* span = reinterpret_cast<char*>(aligned);
    madvise(span, SPAN, MADV_HUGEPAGE);
    return span;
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

// A pipe of the default 64 KiB holds one piece: the writer then waits for its reader after
// every piece. A larger one (best effort: the system may refuse) lets both run at once.
void Output::WidenPipe()
{
    constexpr int PIPE_SIZE = 1 << 20;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    fcntl(fd, F_SETPIPE_SZ, PIPE_SIZE);
    static const bool huge = HugePagesOnRequest();
    splicing = huge;
}

void Output::Abandon()
{
    if (span) {
        std::string ignored;
        Hand(true, ignored);  // what was written so far reaches the pipe, as a write would have
    }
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
        WidenPipe();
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
        WidenPipe();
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

bool Output::WriteAll(const char* from, std::size_t count, std::string& error)
{
    constexpr std::size_t PIPE_BUFFER = 64 << 10;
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

// Gives the pages gathered since the last Hand to the pipe, which holds them until they are
// read; the span is let go of once it is all handed (or when `last`). A pipe that takes no
// pages (vmsplice refused) is written from then on.
bool Output::Hand(bool last, std::string& error)
{
    char* const pages = span + handed;
    const std::size_t count = gathered - handed;
    handed = gathered;
    iovec left = {pages, count};
    bool ok = true;
    while (left.iov_len > 0) {
        const ssize_t done = vmsplice(fd, &left, 1, 0);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && (errno == EINVAL || errno == ENOSYS) && left.iov_len == count) {
            splicing = false;
            last = true;
            ok = WriteAll(pages, count, error);
            break;
        }
        if (done < 0) {
            error = std::strerror(errno);
            last = true;
            ok = false;
            break;
        }
        left.iov_base = static_cast<char*>(left.iov_base) + done;
        left.iov_len -= static_cast<std::size_t>(done);
    }
    if (last || gathered == SPAN) {
        munmap(span, SPAN);
        span = nullptr;
        gathered = handed = 0;
    }
    return ok;
}

bool Output::Write(const void* data, std::size_t count, std::string& error)
{
    const char* from = static_cast<const char*>(data);
    if (!splicing) return WriteAll(from, count, error);
    while (count > 0) {
        if (!span && !(span = MapSpan())) {
            splicing = false;
            return WriteAll(from, count, error);
        }
        // Up to the end of the huge page being filled.
        const std::size_t k = std::min(count, handed + HUGE_PAGE - gathered);
        std::memcpy(span + gathered, from, k);
        gathered += k;
        from += k;
        count -= k;
        if (gathered - handed == HUGE_PAGE && !Hand(false, error)) return false;
    }
    return true;
}

bool Output::Commit(std::string& error)
{
    if (span && !Hand(true, error)) {
        Abandon();
        return false;
    }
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
