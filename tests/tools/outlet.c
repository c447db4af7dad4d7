// outlet KIND COMMAND...: runs COMMAND with its standard output a KIND of its own, and copies
// what COMMAND writes there to outlet's standard output; exits with COMMAND's status.
//   socket    a connected Unix stream socket
//   nonblock  a pipe opened without blocking, read only once it is full, so that the writer
//             finds it full (EAGAIN) whenever it writes more than the pipe holds
//   slow      a pipe read 4 KiB at a time, with a pause before every 64 KiB
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int Out(const char* from, ssize_t count)
{
    while (count > 0) {
        const ssize_t done = write(STDOUT_FILENO, from, (size_t)count);
        if (done <= 0) return 0;
        from += done;
        count -= done;
    }
    return 1;
}

static void Pause(void)
{
    const struct timespec moment = {0, 200 * 1000};
    nanosleep(&moment, NULL);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: outlet socket|nonblock|slow COMMAND...\n");
        return 127;
    }
    const char* kind = argv[1];
    int ends[2];
    const int made =
        strcmp(kind, "socket") == 0 ? socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : pipe(ends);
    if (made != 0) {
        perror("outlet");
        return 127;
    }
    int reading = ends[0], writing = ends[1];
    if (strcmp(kind, "nonblock") == 0) fcntl(writing, F_SETFL, O_WRONLY | O_NONBLOCK);
    const pid_t child = fork();
    if (child == 0) {
        dup2(writing, STDOUT_FILENO);
        close(reading);
        close(writing);
        execvp(argv[2], argv + 2);
        perror("outlet: exec");
        _exit(127);
    }
    if (strcmp(kind, "nonblock") == 0) {
        // Until the pipe takes no more (our end of it is no longer writable), or the writer
        // ended first.
        for (;;) {
            struct pollfd room = {writing, POLLOUT, 0};
            siginfo_t ended = {0};
            if (poll(&room, 1, 0) == 0) break;
            if (waitid(P_PID, (id_t)child, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                ended.si_pid == child)
                break;
            Pause();
        }
    }
    close(writing);
    const size_t each = strcmp(kind, "slow") == 0 ? 4096 : 65536;
    static char bytes[65536];
    for (int reads = 0;; ++reads) {
        if (strcmp(kind, "slow") == 0 && reads % 16 == 0) Pause();
        const ssize_t got = read(reading, bytes, each);
        if (got < 0) return 126;
        if (got == 0) break;
        if (!Out(bytes, got)) return 126;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
