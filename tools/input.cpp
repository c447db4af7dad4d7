#include "tools/input.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const TOO_LARGE = "input too large for the chain";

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

Input::~Input()
{
    if (mapped)
        munmap(mapped, static_cast<std::size_t>(mappedLength));
}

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
        // Mapping spares a copy into fresh memory, whose first touch costs more than a pass.
        void* pages = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ,
                           MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
        if (pages != MAP_FAILED) {
            mapped = static_cast<char*>(pages);
            mappedLength = static_cast<std::int32_t>(status.st_size);
            return true;
        }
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
