// The converter's cage: once in it, a process can still compute and use the descriptors it
// has, but opening a file fails, and networking, starting programs, forking and running past
// its CPU time end it. Each case runs in a child of its own.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "metafile/cage.h"

namespace {

// The status of a child that enters the cage and then runs `inside`, whose result is its
// exit status.
int caged(const std::function<int()>& inside, metafile::CageLimits limits = {})
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (!metafile::enterCage(limits, nullptr)) _exit(100);
        _exit(inside());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

bool killedBy(int status, int signal) { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }

}  // namespace

TEST(MetafileCage, ComputingAndTheOwnDescriptorsGoOn)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const int status = caged([&] {
        char byte = 'x';
        void* memory = std::malloc(16 << 20);
        return write(pair[1], &byte, 1) == 1 && memory ? 0 : 1;
    });
    close(pair[1]);
    char byte = 0;
    EXPECT_EQ(read(pair[0], &byte, 1), 1);
    close(pair[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(MetafileCage, FilesCannotBeOpened)
{
    const int status = caged([] {
        const int fd = open("/etc/passwd", O_RDONLY);
        return fd < 0 && errno == EACCES ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(MetafileCage, NetworkProgramsAndNewProcessesEndIt)
{
    const struct {
        const char* what;
        std::function<int()> inside;
    } cases[] = {
        {"socket", [] { return socket(AF_INET, SOCK_STREAM, 0) >= 0 ? 0 : 1; }},
        {"exec",
         [] {
             char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
             execv("/bin/true", argv);
             return 1;
         }},
        {"fork", [] { return fork() >= 0 ? 0 : 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(killedBy(caged(c.inside), SIGSYS));
    }
}

TEST(MetafileCage, RunningPastItsTimeEndsIt)
{
    metafile::CageLimits limits;
    limits.cpuSeconds = 1;
    const int status = caged(
        [] {
            static volatile unsigned long turns = 0;
            for (;;) turns = turns + 1;
            return 0;
        },
        limits);
    EXPECT_TRUE(killedBy(status, SIGXCPU) || killedBy(status, SIGKILL)) << status;
}

TEST(MetafileCage, MemoryBeyondItsLimitIsRefused)
{
    if (!metafile::kCageLimitsMemory) GTEST_SKIP() << "a sanitizer build limits no memory";
    metafile::CageLimits limits;
    limits.memoryBytes = 256L << 20;
    const int status =
        caged([] { return std::malloc(size_t(512) << 20) == nullptr ? 0 : 1; }, limits);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
