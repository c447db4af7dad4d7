// Reading qnfilter's input. A regular file is read where it is asked for, by its size when it
// was opened: one that shrinks meanwhile is an error, never a crash. Anything else (a pipe, a
// terminal, a device, a file such as those in /proc that tell no size) is read as a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/qnbuffer.h"

class Input {
public:
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();

    // Opens the file at `path`, or standard input for an empty path. False on failure, with
    // `*error` the reason (such as "No such file or directory"); so for the reads below.
    bool open(const std::string& path, std::string* error);

    // A regular file of known size, which readAt can read anywhere.
    bool isFile() const { return m_file; }
    std::int64_t size() const { return m_size; }
    // Exactly `count` bytes from `offset`.
    bool readAt(void* to, std::size_t count, std::int64_t offset, std::string* error) const;
    // The next bytes of a stream, at most `count`; 0 in *got at its end.
    bool readSome(void* to, std::size_t count, std::size_t* got, std::string* error) const;
    // All of the input (what is left of a stream), for the chain: kTooLarge beyond what a
    // qnbuffer holds.
    bool readAll(qnbuffer& into, std::string* error) const;

private:
    int m_fd = -1;
    bool m_file = false;
    std::int64_t m_size = 0;
};

// The reason given when an input cannot be held by the chain.
extern const char* const kTooLarge;
// The reason given when a file ends before the size it had when reading began.
extern const char* const kShrank;
