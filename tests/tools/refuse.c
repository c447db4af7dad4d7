// refuse ERRNO CALL COMMAND...: runs COMMAND with one system call refused under seccomp, as a
// sandbox, a container runtime, an older kernel or another file system does; the call fails
// with ERRNO.
//   vmsplice   every vmsplice (ENOSYS, EINVAL, EPERM: what sandboxes answer)
//   tmpfile    every open of an unnamed file (O_TMPFILE; EOPNOTSUPP where a file system has none)
//   pipesize   every fcntl(F_SETPIPE_SZ) (EPERM beyond /proc/sys/fs/pipe-max-size)
#define _GNU_SOURCE
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The low word of argument `n` (the machines the tests run on are little-endian).
#define ARG(n) (offsetof(struct seccomp_data, args) + 8 * (n))
#define LOAD(at) BPF_STMT(BPF_LD | BPF_W | BPF_ABS, (at))
#define IS(value, yes, no) BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (value), (yes), (no))
#define RETURN(what) BPF_STMT(BPF_RET | BPF_K, (what))

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: refuse ERRNO vmsplice|tmpfile|pipesize COMMAND...\n");
        return 127;
    }
    const unsigned refused = SECCOMP_RET_ERRNO | ((unsigned)atoi(argv[1]) & SECCOMP_RET_DATA);
    const unsigned allowed = SECCOMP_RET_ALLOW;
    struct sock_filter vmsplice[] = {
        LOAD(offsetof(struct seccomp_data, nr)),
        IS(SYS_vmsplice, 0, 1),
        RETURN(refused),
        RETURN(allowed),
    };
    struct sock_filter tmpfile[] = {
        LOAD(offsetof(struct seccomp_data, nr)),
        IS(SYS_openat, 0, 4),
        LOAD(ARG(2)),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, __O_TMPFILE),
        IS(__O_TMPFILE, 0, 1),
        RETURN(refused),
        RETURN(allowed),
    };
    struct sock_filter pipesize[] = {
        LOAD(offsetof(struct seccomp_data, nr)),
        IS(SYS_fcntl, 0, 3),
        LOAD(ARG(1)),
        IS(F_SETPIPE_SZ, 0, 1),
        RETURN(refused),
        RETURN(allowed),
    };
    struct sock_fprog program;
    if (strcmp(argv[2], "vmsplice") == 0) {
        program = (struct sock_fprog){sizeof vmsplice / sizeof vmsplice[0], vmsplice};
    } else if (strcmp(argv[2], "tmpfile") == 0) {
        program = (struct sock_fprog){sizeof tmpfile / sizeof tmpfile[0], tmpfile};
    } else if (strcmp(argv[2], "pipesize") == 0) {
        program = (struct sock_fprog){sizeof pipesize / sizeof pipesize[0], pipesize};
    } else {
        fprintf(stderr, "refuse: unknown call %s\n", argv[2]);
        return 127;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        perror("refuse: seccomp");
        return 127;
    }
    execvp(argv[3], argv + 3);
    perror("refuse: exec");
    return 127;
}
