/*
 * Reads one input, a named file or standard input, in the way its kind allows. open settles the
 * kind and size once and the later calls rely on both, so it must succeed first. readAll then
 * takes a whole file with one readAt, or appends chunks from readSome until the stream ends. A
 * read interrupted by a signal is tried again.
 */
#include "tools/input.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const kTooLarge = "input too large for the chain";
const char* const kShrank = "file shrank while it was read";

namespace {

constexpr std::int32_t kReadChunk = 1 << 20;

}  // namespace

Input::~Input()
{
    // Leaves standard input open and skips the -1 of a failed ::open; a descriptor whose later
    // checks failed is still closed.
    if (m_fd > STDIN_FILENO) close(m_fd);
}

bool Input::open(const std::string& path, std::string* error)
{
    m_fd = path.empty() ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    struct stat status;
    if (fstat(m_fd, &status) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    // A directory can be opened read-only, so it is refused here, with EISDIR named because no
    // call has set errno.
    if (S_ISDIR(status.st_mode)) {
        *error = std::strerror(EISDIR);
        return false;
    }
    // Size 0 may still have contents (files under /proc): those are read like a pipe.
    m_file = S_ISREG(status.st_mode) && status.st_size > 0;
    m_size = m_file ? status.st_size : 0;
    return true;
}

// Read, never mapped: a mapped file that shrinks kills its reader with SIGBUS.
bool Input::readAt(void* to, std::size_t count, std::int64_t offset, std::string* error) const
{
    char* into = static_cast<char*>(to);
    while (count > 0) {
        // pread may give less than asked: with 100 bytes wanted at 0 and 60 got, the next turn
        // asks for 40 at 60.
        const ssize_t got = pread(m_fd, into, count, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            *error = got < 0 ? std::strerror(errno) : kShrank;
            return false;
        }
        into += got;
        offset += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool Input::readSome(void* to, std::size_t count, std::size_t* got, std::string* error) const
{
    for (;;) {
        const ssize_t done = read(m_fd, to, count);
        if (done >= 0) {
            *got = static_cast<std::size_t>(done);
            return true;
        }
        if (errno != EINTR) {
            *error = std::strerror(errno);
            return false;
        }
    }
}

bool Input::readAll(qnbuffer& into, std::string* error) const
{
    if (m_file) {
        if (m_size > qnbuffer::kMaxLength) {
            *error = kTooLarge;
            return false;
        }
        const std::int32_t n = static_cast<std::int32_t>(m_size);
        char* room = into.BeginAppend(n);
        if (!room) {
            *error = kTooLarge;
            return false;
        }
        const bool read = readAt(room, static_cast<std::size_t>(n), 0, error);
        // A failed read appends 0 bytes, even if some had already arrived.
        into.EndAppend(read ? n : 0);
        return read;
    }
    for (;;) {
        char* room = into.BeginAppend(kReadChunk);
        if (!room) {
            *error = kTooLarge;
            return false;
        }
        std::size_t got = 0;
        const bool read = readSome(room, kReadChunk, &got, error);
        // Runs before both returns, so every successful BeginAppend is ended; got is 0 on failure
        // and at the end.
        into.EndAppend(static_cast<std::int32_t>(got));
        if (!read) return false;
        if (got == 0) return true;
    }
}
