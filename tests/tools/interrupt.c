// Preloaded into qnfilter by qnfilter_test.sh: the Nth pread (QNF_SIGNAL_AT) sends qnfilter
// the signal QNF_SIGNAL, as a user's Ctrl+C, a timeout or the OOM killer would at that moment
// of the job. Deterministic, unlike a kill from outside at some time.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

static void CountOne(void)
{
    static int reads;
    const char* at = getenv("QNF_SIGNAL_AT");
    const char* signal = getenv("QNF_SIGNAL");
    if (at && signal && ++reads == atoi(at)) kill(getpid(), atoi(signal));
}

#define READER(name)                                                                               \
    ssize_t name(int fd, void* to, size_t count, off_t offset)                                     \
    {                                                                                              \
        static ssize_t (*real)(int, void*, size_t, off_t);                                         \
        if (!real) real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, #name);          \
        CountOne();                                                                                \
        return real(fd, to, count, offset);                                                        \
    }
READER(pread)
READER(pread64)
