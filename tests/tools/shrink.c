// Preloaded into qnfilter by qnfilter_test.sh: the first read of a regular file larger than
// 1 MiB truncates that file to a quarter of its size, as another program might while qnfilter
// reads it: a pread finds it shrunk, a mapping is made while it is whole. Deterministic,
// unlike a race with a background truncate.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static int done;

static void ShrinkOnce(int fd)
{
    struct stat status;
    if (done || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= (1 << 20))
        return;
    done = 1;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return;
    path[length] = 0;
    if (truncate(path, status.st_size / 4) != 0) perror("shrink: truncate");
}

#define READER(name)                                                                               \
    ssize_t name(int fd, void* to, size_t count, off_t offset)                                     \
    {                                                                                              \
        static ssize_t (*real)(int, void*, size_t, off_t);                                         \
        if (!real) real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, #name);          \
        ShrinkOnce(fd);                                                                            \
        return real(fd, to, count, offset);                                                        \
    }
READER(pread)
READER(pread64)

#define MAPPER(name)                                                                               \
    void* name(void* at, size_t length, int protection, int flags, int fd, off_t offset)           \
    {                                                                                              \
        static void* (*real)(void*, size_t, int, int, int, off_t);                                 \
        if (!real) real = (void* (*)(void*, size_t, int, int, int, off_t))dlsym(RTLD_NEXT, #name); \
        void* pages = real(at, length, protection, flags, fd, offset);                             \
        if (fd >= 0 && pages != MAP_FAILED) ShrinkOnce(fd);                                        \
        return pages;                                                                              \
    }
MAPPER(mmap)
MAPPER(mmap64)
