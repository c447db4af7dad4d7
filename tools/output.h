// Writing qnfilter's result as it comes. A regular file, or a path where nothing exists yet, is
// written atomically: a temporary file in the same folder, synced and renamed over the target
// by Commit, so that a failure leaves no file and an existing one untouched. Standard output
// and anything else (a device such as /dev/null, a named pipe) are written directly and never
// replaced. A pipe is given the bytes' own pages (vmsplice) rather than a copy of them: the
// Writes are gathered into fresh huge pages, each handed to the pipe when full and never
// touched again, so what the reader gets (or splices onward) stays as written.
#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

class Output {
public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // Removes a temporary that was not committed.
    ~Output();

    // Opens `path`, or standard output for an empty path. False with `error` set to the
    // reason on failure.
    bool Open(const std::string& path, std::string& error);
    // Writes all `count` bytes, in writes of at most a pipe buffer.
    bool Write(const void* data, std::size_t count, std::string& error);
    // Ends the output: a temporary is synced, renamed over the target and its folder synced.
    bool Commit(std::string& error);

    // Whether `path` (standard output for an empty one) names a pipe, before it is opened.
    static bool IsPipe(const std::string& path);

    // How messages name the output: its path, or "standard output".
    const std::string& GetName() const { return name; }

private:
    void WidenPipe();
    bool Hand(bool last, std::string& error);
    bool WriteAll(const char* from, std::size_t count, std::string& error);
    void Abandon();

    std::string name;
    int fd = -1;
    std::string temporary;  // empty unless written atomically
    std::string target;
    std::string folder;
    bool splicing = false;     // a pipe, given pages
    char* span = nullptr;      // fresh pages being filled
    std::size_t gathered = 0;  // bytes in the span
    std::size_t handed = 0;    // of which the pipe has
};
