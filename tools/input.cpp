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

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd > STDIN_FILENO)
            close(fd);
    }
    const int fd;
};

} // namespace

bool Input::Read(const std::string& path, std::string& error)
{
    const Descriptor file(path.empty() ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status;
    if (fstat(file.fd, &status) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    // Size 0 may still have contents (files under /proc): those are read like a pipe.
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        if (status.st_size > qnbuffer::MAX_LENGTH) {
            error = TOO_LARGE;
            return false;
        }
        return ReadFile(file.fd, static_cast<std::int32_t>(status.st_size), error);
    }
    return ReadStream(file.fd, error);
}

bool Input::ReadStream(int fd, std::string& error)
{
    for (;;) {
        char* room = buffer.BeginAppend(READ_CHUNK);
        if (!room) {
            error = TOO_LARGE;
            return false;
        }
        const ssize_t got = read(fd, room, READ_CHUNK);
        buffer.EndAppend(got > 0 ? static_cast<std::int32_t>(got) : 0);
        if (got == 0)
            return true;
        if (got < 0 && errno != EINTR) {
            error = std::strerror(errno);
            return false;
        }
    }
}

// Read, not mapped: a mapped file that shrinks kills the reader with SIGBUS.
bool Input::ReadFile(int fd, std::int32_t size, std::string& error)
{
    char* room = buffer.BeginAppend(size);
    if (!room) {
        error = TOO_LARGE;
        return false;
    }
    std::int32_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, room + done, static_cast<std::size_t>(size - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? std::strerror(errno) : SHRANK;
            buffer.EndAppend(0);
            return false;
        }
        done += static_cast<std::int32_t>(got);
    }
    buffer.EndAppend(size);
    return true;
}
