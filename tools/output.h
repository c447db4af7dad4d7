// Writing qnfilter's result as it comes.
//
// A regular file, or a path where nothing exists yet, is replaced atomically: the bytes go to
// a file of the target's folder that has no name while it is written (O_TMPFILE; where the
// file system has none, a temporary name that a signal's handler removes), then synced,
// named, and renamed over the target by commit. A failure or a signal leaves no file and the
// old one untouched. The replacement has the old file's permission bits, never its setuid,
// setgid or sticky bits. A symbolic link is followed to the file it names; one that names
// nothing is refused rather than replaced.
//
// Standard output and anything else that exists (a device, a named pipe, a socket) is written
// in place and never replaced. Once a pipe has had its first huge page of bytes, later bytes
// are gathered into fresh huge pages that are given to the pipe (vmsplice) instead of copied,
// and never touched again, so what the reader gets (or splices onward) stays as written. A
// system that refuses that call, at once or after part of a page, has the rest written: the
// bytes are the same and in the same order either way.
//
// Errors are a bool and a reason (strerror's text, or one of ours) in `*error`; the caller
// names the output.
#pragma once

#include <cstddef>
#include <string>

class Output {
public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // Removes a replacement that was not committed.
    ~Output();

    // Opens `path`, or standard output for an empty path.
    bool open(const std::string& path, std::string* error);
    // Writes all `count` bytes, or fails.
    bool write(const void* data, std::size_t count, std::string* error);
    // Ends the output: a replacement is synced, renamed over the target and its folder synced.
    bool commit(std::string* error);

    // Whether `path` (standard output for an empty one) names a pipe, before it is opened.
    static bool isPipe(const std::string& path);

    // How messages name the output: its path, or "standard output".
    const std::string& name() const { return m_name; }

private:
    bool openReplacement(const std::string& path, bool exists, unsigned mode, std::string* error);
    bool nameReplacement(std::string* error);
    void preparePipe();
    bool writeAll(const char* from, std::size_t count, std::string* error);
    bool hand(std::string* error);
    void releaseSpan();
    void abandon();

    std::string m_name;
    int m_fd = -1;
    std::string m_target;      // the file a replacement is renamed over
    std::string m_folder;      // its folder, with a trailing slash, or empty for "."
    bool m_replacing = false;  // m_fd is a replacement, unnamed or at m_temporary
    std::string m_temporary;   // its name while it has one
    bool m_mayHand = false;    // a pipe, which may be given pages once its first huge page went
    bool m_handing = false;    // giving pages now
    std::size_t m_written = 0;
    char* m_span = nullptr;      // fresh pages being filled
    std::size_t m_gathered = 0;  // bytes in the span
    std::size_t m_handed = 0;    // of which the pipe has
};

// The reason given for a symbolic link to nothing, which -o refuses to replace.
extern const char* const kDanglingLink;
