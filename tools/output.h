// Writing qnfilter's result. A regular file, or a path where nothing exists yet, is written
// atomically: a temporary file in the same folder, renamed over the target at the end, so a
// failure leaves no file and an existing one untouched. Anything else (a device such as
// /dev/null, a pipe) is written directly and never replaced.
#pragma once

#include <string>

// Writes the `count` bytes at `data`, then `tail` when not null, to `path`, or to standard
// output for an empty path. False with `error` set to the reason on failure.
bool WriteOutput(const std::string& path, const char* data, std::size_t count, const char* tail,
                 std::string& error);
