// A reader that splices its standard input onward, as pv does: it moves up to a megabyte of
// the pipe into a pipe of its own (the writer's pages, not a copy; less when the pages it
// moves are not full and fill its pipe first), reads the next 24 MiB as bytes, and only then
// copies the moved piece out. A writer that gave the pipe pages it later
// reused would have overwritten the moved piece by then: the output would differ.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { HELD = 1 << 20, AFTER = 24 << 20 };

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

int main(void)
{
    int held[2];
    if (pipe(held) != 0 || fcntl(held[1], F_SETPIPE_SZ, HELD) < 0) return 2;
    static char after[AFTER];
    static char bytes[64 << 10];
    for (;;) {
        ssize_t moved = 0;
        int ended = 0;
        while (moved < HELD) {
            const ssize_t done =
                splice(STDIN_FILENO, NULL, held[1], NULL, HELD - moved, SPLICE_F_NONBLOCK);
            if (done > 0) {
                moved += done;
                continue;
            }
            if (done == 0) {
                ended = 1;
                break;
            }
            if (errno != EAGAIN) return 2;
            // Our pipe full, or nothing to move yet.
            struct pollfd room = {held[1], POLLOUT, 0};
            if (poll(&room, 1, 0) == 0) break;
            struct pollfd input = {STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, -1) < 0) return 2;
        }
        ssize_t got = 0;
        while (got < AFTER) {
            const ssize_t done = read(STDIN_FILENO, after + got, AFTER - got);
            if (done < 0) return 2;
            if (done == 0) break;
            got += done;
        }
        for (ssize_t left = moved; left > 0;) {
            const ssize_t done = read(held[0], bytes, sizeof bytes);
            if (done <= 0 || !Out(bytes, done)) return 2;
            left -= done;
        }
        if (!Out(after, got)) return 2;
        if (ended || got < AFTER) return 0;
    }
}
