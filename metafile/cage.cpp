#include "metafile/cage.h"

#include <cerrno>
#include <cstring>

#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace metafile {

namespace {

bool limit(int resource, rlim_t soft, rlim_t hard, const char* what, std::string* error)
{
    const rlimit value{soft, hard};
    if (setrlimit(resource, &value) == 0) return true;
    *error = std::string("cannot limit ") + what + ": " + std::strerror(errno);
    return false;
}

// What the converter does once caged: read its request, allocate, answer, leave. Time, the
// file status of its own descriptors (fstat is newfstatat today) and a pause in a lock are
// asked for by the C library and the sanitizers on the way.
constexpr int kAllowed[] = {
    SCMP_SYS(read),
    SCMP_SYS(write),
    SCMP_SYS(readv),
    SCMP_SYS(writev),
    SCMP_SYS(close),
    SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),
    SCMP_SYS(lseek),
    SCMP_SYS(brk),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    SCMP_SYS(futex),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(time),
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getrandom),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(sched_yield),
    SCMP_SYS(nanosleep),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
};

// Looking for a file fails; the libraries take that as a missing font or setting.
constexpr int kRefused[] = {
    SCMP_SYS(open),  SCMP_SYS(openat),   SCMP_SYS(access),     SCMP_SYS(faccessat), SCMP_SYS(stat),
    SCMP_SYS(lstat), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(statx),     SCMP_SYS(ioctl),
};

bool filterSystemCalls(std::string* error)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter) {
        *error = "cannot make a system-call filter";
        return false;
    }
    int status = 0;
    for (int call : kAllowed)
        if (status == 0) status = seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
    for (int call : kRefused)
        if (status == 0) status = seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0);
    // The filter cannot be widened by the process it holds, nor by anything it could start.
    if (status == 0) status = seccomp_attr_set(filter, SCMP_FLTATR_CTL_NNP, 1);
    if (status == 0) status = seccomp_load(filter);
    seccomp_release(filter);
    if (status != 0) {
        *error = std::string("cannot load the system-call filter: ") + std::strerror(-status);
        return false;
    }
    return true;
}

}  // namespace

bool enterCage(const CageLimits& limits, std::string* error)
{
    std::string ignored;
    if (!error) error = &ignored;
    const rlim_t memory = rlim_t(limits.memoryBytes), cpu = rlim_t(limits.cpuSeconds);
    if (kCageLimitsMemory && (!limit(RLIMIT_AS, memory, memory, "the address space", error) ||
                              !limit(RLIMIT_DATA, memory, memory, "the data size", error)))
        return false;
    if (!limit(RLIMIT_CPU, cpu, cpu + 1, "the CPU time", error) ||
        !limit(RLIMIT_FSIZE, 0, 0, "the file size", error) ||
        !limit(RLIMIT_NOFILE, 0, 0, "the open files", error) ||
        !limit(RLIMIT_NPROC, 0, 0, "the processes", error) ||
        !limit(RLIMIT_CORE, 0, 0, "the core size", error))
        return false;
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        *error = std::string("cannot make the process undumpable: ") + std::strerror(errno);
        return false;
    }
    return filterSystemCalls(error);
}

}  // namespace metafile
