// Reading qnfilter's input whole: a regular file is mapped in place, anything else (a pipe,
// a terminal, a device) is read into a buffer.
#pragma once

#include <cstdint>
#include <string>

#include "core/qnbuffer.h"

class Input {
public:
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();

    // Reads the file at `path`, or standard input for an empty path. False with `error` set
    // (a reason such as "No such file or directory") on failure.
    bool Read(const std::string& path, std::string& error);

    const char* GetData() const { return mapped ? mapped : buffer.GetData(); }
    std::int32_t GetLength() const { return mapped ? mappedLength : buffer.GetLength(); }

private:
    bool ReadStream(int fd, std::string& error);

    qnbuffer buffer;
    char* mapped = nullptr;
    std::int32_t mappedLength = 0;
};

// The reason given when an input cannot be held by the chain.
extern const char* const TOO_LARGE;
