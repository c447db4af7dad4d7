// The converter's cage: what a process may still do once a metafile's bytes are in reach.
// Entered once, before the first byte of the metafile is read, and never left.
//
// - Resource limits: address space (`memoryBytes`), CPU time (`cpuSeconds`; the kernel sends
//   SIGXCPU, then SIGKILL a second later), no file may be written or grown, no new descriptor.
// - A seccomp filter (libseccomp): reading and writing the descriptors it has, memory, time
//   and leaving; opening a file fails with EACCES (a library that looks for one goes on
//   without it); anything else (sockets, exec, fork, ptrace, ...) kills the process.
// Standard C++ and POSIX only.
#pragma once

#include <string>

namespace metafile {

// AddressSanitizer reserves terabytes of shadow memory: a limit of the address space would stop
// it before main, so a sanitizer build limits no memory (the converter's allocator limits
// itself there, see main.cpp).
#if defined(__SANITIZE_ADDRESS__)
#define QN_METAFILE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QN_METAFILE_ASAN 1
#endif
#endif
#ifdef QN_METAFILE_ASAN
constexpr bool kCageLimitsMemory = false;
#else
constexpr bool kCageLimitsMemory = true;
#endif

struct CageLimits {
    long memoryBytes = 512L << 20;
    long cpuSeconds = 4;
};

// True when the limits and the filter are in force; false, with what failed in `error`,
// when any of them is not (the caller must then not read the metafile).
bool enterCage(const CageLimits& limits, std::string* error);

}  // namespace metafile
