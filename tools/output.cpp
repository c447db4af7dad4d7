#include "tools/output.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

const char* const kDanglingLink = "dangling symbolic link";

namespace {

// Pages given to a pipe are huge ones, handed over one at a time. Where the system gives no
// huge pages, each would take 512 faults to fill, which cost more than the copy a write
// makes. They are mapped and unmapped a span at a time: an unmapping interrupts every
// processor that runs one of qnfilter's threads, and under load one such wait took
// milliseconds.
constexpr std::size_t kHugePage = 2 << 20;
constexpr std::size_t kSpan = 4 * kHugePage;
// The most one write gives a pipe at once, so that its reader starts early.
constexpr std::size_t kWriteMost = 64 << 10;

bool hugePagesOnRequest()
{
    std::FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!file) return false;
    char line[128] = "";
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read && (std::strstr(line, "[always]") || std::strstr(line, "[madvise]"));
}

// A fresh span of kSpan bytes on a boundary of a huge page, so that huge pages can back it.
char* mapSpan()
{
    void* mapped = mmap(nullptr, kSpan + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + kSpan), start + kHugePage - aligned);
    char* span = reinterpret_cast<char*>(aligned);
    madvise(span, kSpan, MADV_HUGEPAGE);
    return span;
}

// Waits until the output takes bytes again, for one opened without blocking by whoever
// gave it to us.
bool awaitRoom(int fd, std::string* error)
{
    pollfd ready = {fd, POLLOUT, 0};
    while (poll(&ready, 1, -1) < 0) {
        if (errno == EINTR) continue;
        *error = std::strerror(errno);
        return false;
    }
    return true;  // POLLERR or POLLHUP: the next write says why
}

// The name a replacement has while it has one, removed when a signal ends the program. It is
// set and cleared only while this thread holds the signals back (SignalsHeld), and qnfilter's
// other threads never take them, so the handler never reads it half-written.
char pendingName[4096];

void removePendingAndDie(int signal)
{
    if (pendingName[0]) unlink(pendingName);
    std::raise(signal);  // the handler was reset: this ends the program as the signal would have
}

// Every signal whose default ends the program, but one that whoever started us ignores or
// handles: that one stays as it was.
void guardPendingName()
{
    static bool guarded = false;
    if (guarded) return;
    guarded = true;
    for (int signal :
         {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV,
          SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS}) {
        struct sigaction old = {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action = {};
        action.sa_handler = removePendingAndDie;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// Holds back the signals that end the program while a name is made or removed, so that the
// handler sees the name only once the file has it; a signal that came meanwhile ends the
// program right after.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &m_old);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_old;
};

bool closeChecked(int fd, std::string* error)
{
    if (close(fd) == 0) return true;
    *error = std::strerror(errno);
    return false;
}

// Makes a rename in `folder` durable. A folder that cannot be synced on this file system
// (EINVAL) has nothing to make durable.
bool syncFolder(const std::string& folder, std::string* error)
{
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    if (!synced) *error = std::strerror(errno);
    close(fd);
    return synced;
}

// A short name of its own in `folder`: one derived from the target's would outgrow NAME_MAX.
std::string temporaryName(const std::string& folder)
{
    static std::minstd_rand next(static_cast<unsigned>(getpid()) ^ std::random_device()());
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = folder + ".qnf-";
    for (int i = 0; i < 8; ++i) name += kLetters[next() % (sizeof kLetters - 1)];
    return name;
}

}  // namespace

Output::~Output() { abandon(); }

bool Output::isPipe(const std::string& path)
{
    struct stat status;
    const int got = path.empty() ? fstat(STDOUT_FILENO, &status) : stat(path.c_str(), &status);
    return got == 0 && S_ISFIFO(status.st_mode);
}

// A pipe of the default 64 KiB holds one piece: the writer then waits for its reader after
// every piece. A larger one (best effort: the system may refuse) lets both run at once.
void Output::preparePipe()
{
    constexpr int kPipeSize = 1 << 20;
    struct stat status;
    if (fstat(m_fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    fcntl(m_fd, F_SETPIPE_SZ, kPipeSize);
    m_mayHand = true;
}

bool Output::open(const std::string& path, std::string* error)
{
    m_name = path.empty() ? "standard output" : path;
    if (path.empty()) {
        m_fd = STDOUT_FILENO;
        preparePipe();
        return true;
    }
    struct stat status;
    const bool exists = stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        *error = std::strerror(errno);
        return false;
    }
    struct stat link;
    if (!exists && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        *error = kDanglingLink;
        return false;
    }
    if (exists && S_ISDIR(status.st_mode)) {
        *error = std::strerror(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0) {
            *error = std::strerror(errno);
            return false;
        }
        preparePipe();
        return true;
    }
    return openReplacement(path, exists, exists ? status.st_mode : 0, error);
}

bool Output::openReplacement(const std::string& path, bool exists, unsigned mode,
                             std::string* error)
{
    m_target = path;
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved) {
            *error = std::strerror(errno);
            return false;
        }
        m_target = resolved;
        std::free(resolved);
    }
    const std::size_t slash = m_target.rfind('/');
    m_folder = slash == std::string::npos ? "" : m_target.substr(0, slash + 1);
    // The replacement is a new file of whoever runs qnfilter: setuid, setgid and sticky bits
    // meant for the old owner's file must not pass to it.
    if (exists) {
        mode &= 0777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // Named later through /proc, which must be there; a file system without unnamed files
    // (or a sandbox that refuses them) gets a named one, which a signal's handler removes.
    if (access("/proc/self/fd", X_OK) == 0)
        m_fd = ::open(m_folder.empty() ? "." : m_folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                      0600);
    if (m_fd < 0) {
        guardPendingName();
        std::string pending = m_folder + ".qnf-XXXXXX";
        SignalsHeld held;
        m_fd = mkstemp(pending.data());
        if (m_fd < 0) {
            *error = std::strerror(errno);
            return false;
        }
        m_temporary = pending;
        std::snprintf(pendingName, sizeof pendingName, "%s", pending.c_str());
    }
    m_replacing = true;
    if (fchmod(m_fd, mode) != 0) {
        *error = std::strerror(errno);
        abandon();
        return false;
    }
    return true;
}

bool Output::writeAll(const char* from, std::size_t count, std::string* error)
{
    while (count > 0) {
        const ssize_t done = ::write(m_fd, from, std::min(count, kWriteMost));
        if (done < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN && awaitRoom(m_fd, error)) continue;
            if (errno != EAGAIN) *error = std::strerror(errno);
            return false;
        }
        from += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

// Gives the pages gathered since the last hand to the pipe, which holds them until they are
// read; the span is let go of once it is all handed. A pipe that takes no more pages (the
// call refused, whether at once or part way) is written from then on, from the first byte it
// did not take.
bool Output::hand(std::string* error)
{
    iovec left = {m_span + m_handed, m_gathered - m_handed};
    m_handed = m_gathered;
    bool ok = true;
    while (left.iov_len > 0) {
        const ssize_t done = vmsplice(m_fd, &left, 1, 0);
        if (done > 0) {
            left.iov_base = static_cast<char*>(left.iov_base) + done;
            left.iov_len -= static_cast<std::size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && errno == EAGAIN) {
            if (awaitRoom(m_fd, error)) continue;
            ok = false;
            break;
        }
        // ENOSYS, EINVAL, EPERM, or nothing taken: a write says whether the pipe failed.
        m_handing = false;
        m_mayHand = false;
        ok = writeAll(static_cast<const char*>(left.iov_base), left.iov_len, error);
        break;
    }
    if (!ok || !m_handing || m_gathered == kSpan) releaseSpan();
    return ok;
}

void Output::releaseSpan()
{
    if (m_span) munmap(m_span, kSpan);
    m_span = nullptr;
    m_gathered = m_handed = 0;
}

bool Output::write(const void* data, std::size_t count, std::string* error)
{
    const char* from = static_cast<const char*>(data);
    // Small outputs never map a span nor ask for huge pages; a large one copies its first
    // huge page.
    if (m_mayHand && !m_handing && m_written >= kHugePage) {
        static const bool huge = hugePagesOnRequest();
        m_handing = m_mayHand = huge;
    }
    m_written += count;
    if (!m_handing) return writeAll(from, count, error);
    while (count > 0) {
        if (!m_span && !(m_span = mapSpan())) {
            m_handing = m_mayHand = false;
            return writeAll(from, count, error);
        }
        // Up to the end of the huge page being filled.
        const std::size_t k = std::min(count, m_handed + kHugePage - m_gathered);
        std::memcpy(m_span + m_gathered, from, k);
        m_gathered += k;
        from += k;
        count -= k;
        if (m_gathered - m_handed == kHugePage) {
            if (!hand(error)) return false;
            if (!m_handing) return writeAll(from, count, error);
        }
    }
    return true;
}

void Output::abandon()
{
    if (m_span) {
        std::string ignored;
        hand(&ignored);  // what was written so far reaches the pipe, as a write would have
        releaseSpan();
    }
    if (m_fd > STDOUT_FILENO) close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty()) {
        SignalsHeld held;
        unlink(m_temporary.c_str());
        m_temporary.clear();
        pendingName[0] = 0;
    }
    m_replacing = false;
}

// An unnamed replacement gets a temporary name only now, for the rename, while the caller
// holds the signals back.
bool Output::nameReplacement(std::string* error)
{
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName(m_folder);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_temporary = name;
            return true;
        }
        if (errno != EEXIST) break;
    }
    *error = std::strerror(errno);
    return false;
}

bool Output::commit(std::string* error)
{
    if (m_span && m_gathered > m_handed && !hand(error)) {
        abandon();
        return false;
    }
    releaseSpan();
    if (!m_replacing) {
        const int written = m_fd;
        m_fd = -1;
        return written == STDOUT_FILENO || closeChecked(written, error);
    }
    bool ok = fsync(m_fd) == 0;
    if (!ok) *error = std::strerror(errno);
    {
        SignalsHeld held;  // from naming to renaming: a signal then comes after the rename
        ok = ok && (!m_temporary.empty() || nameReplacement(error));
        const int written = m_fd;
        m_fd = -1;
        ok = closeChecked(written, error) && ok;  // a full disk may show only here
        if (ok && rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            *error = std::strerror(errno);
            ok = false;
        }
        if (ok) {
            m_temporary.clear();
            pendingName[0] = 0;
        }
    }
    if (!ok) {
        abandon();
        return false;
    }
    m_replacing = false;
    return syncFolder(m_folder, error);
}
