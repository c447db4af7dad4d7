/*
 * Opens a file or standard input, decides once whether it has a known size, and reads it
 * accordingly. Open must succeed first, as it sets the descriptor, kind and size that the reads
 * rely on. ReadAll then takes a sized file in one piece through ReadAt and anything else in chunks
 * through ReadSome until the end.
 */
#include "tools/input.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const TOO_LARGE = "input too large for the chain";
const char* const SHRANK = "file shrank while it was read";

namespace {

constexpr std::int32_t READ_CHUNK = 1 << 20;

}  // namespace

Input::~Input()
{
    // Standard input is not this object's to close, and -1 means nothing was opened.
    if (fd > STDIN_FILENO) close(fd);
}

bool Input::Open(const std::string& path, std::string& error)
{
    fd = path.empty() ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        error = std::strerror(errno);
        // The descriptor stays open on this path and is closed by the destructor.
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    // Size 0 may still have contents (files under /proc): those are read like a pipe.
    file = S_ISREG(status.st_mode) && status.st_size > 0;
    size = file ? status.st_size : 0;
    return true;
}

// Read, never mapped: a mapped file that shrinks kills its reader with SIGBUS.
bool Input::ReadAt(void* to, std::size_t count, std::int64_t offset, std::string& error) const
{
    char* into = static_cast<char*>(to);
    while (count > 0) {
        // pread may give fewer bytes than asked, so the loop goes on from where it stopped; it
        // leaves the file's position alone.
        const ssize_t got = pread(fd, into, count, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Getting 0 bytes while some are still wanted means that the file ends early.
            error = got < 0 ? std::strerror(errno) : SHRANK;
            return false;
        }
        into += got;
        offset += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool Input::ReadSome(void* to, std::size_t count, std::size_t* got, std::string& error) const
{
    for (;;) {
        // May give fewer than `count` bytes, which is no error; only 0 means the end.
        const ssize_t done = read(fd, to, count);
        if (done >= 0) {
            *got = static_cast<std::size_t>(done);
            return true;
        }
        if (errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
    }
}

bool Input::ReadAll(qnbuffer& into, std::string& error) const
{
    if (file) {
        // Checked before the size is narrowed to 32 bits, which could otherwise change its value.
        if (size > qnbuffer::MAX_LENGTH) {
            error = TOO_LARGE;
            return false;
        }
        const std::int32_t n = static_cast<std::int32_t>(size);
        char* room = into.BeginAppend(n);
        if (!room) {
            error = TOO_LARGE;
            return false;
        }
        const bool read = ReadAt(room, static_cast<std::size_t>(n), 0, error);
        // After a failed read nothing is appended, even if part of the file had arrived.
        into.EndAppend(read ? n : 0);
        return read;
    }
    for (;;) {
        char* room = into.BeginAppend(READ_CHUNK);
        if (!room) {
            error = TOO_LARGE;
            return false;
        }
        // ReadSome leaves this untouched when it fails, so the EndAppend below then adds 0 bytes.
        std::size_t got = 0;
        const bool read = ReadSome(room, READ_CHUNK, &got, error);
        into.EndAppend(static_cast<std::int32_t>(got));
        if (!read) return false;
        if (got == 0) return true;
    }
}
