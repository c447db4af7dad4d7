// Reading qnfilter's input whole into a buffer: a regular file by its size (one that shrinks
// meanwhile is an error), anything else (a pipe, a terminal, a device) to its end.
#pragma once

#include <cstdint>
#include <string>

#include "core/qnbuffer.h"

class Input {
public:
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Reads the file at `path`, or standard input for an empty path. False with `error` set
    // (a reason such as "No such file or directory") on failure.
    bool Read(const std::string& path, std::string& error);

    const char* GetData() const { return buffer.GetData(); }
    std::int32_t GetLength() const { return buffer.GetLength(); }

private:
    bool ReadFile(int fd, std::int32_t size, std::string& error);
    bool ReadStream(int fd, std::string& error);

    qnbuffer buffer;
};

// The reason given when an input cannot be held by the chain.
extern const char* const TOO_LARGE;
// The reason given when a file ends before the size it had when reading began.
extern const char* const SHRANK;
