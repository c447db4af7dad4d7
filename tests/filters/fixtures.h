// Helpers of the filter tests.
#pragma once

#include <random>
#include <string>

#include "core/qnbuffer.h"
#include "filters/filter.h"

inline std::string Bytes(const qnbuffer& b)
{
    return b.GetData() ? std::string(b.GetData(), static_cast<std::size_t>(b.GetLength())) : "";
}

// A buffer wrapping `s`, which must outlive it: temporaries are refused.
inline qnbuffer Wrap(const std::string& s)
{
    return qnbuffer(s.data(), static_cast<int>(s.size()));
}
qnbuffer Wrap(std::string&&) = delete;
template <std::size_t N>
qnbuffer Wrap(const char (&literal)[N])
{
    return qnbuffer(literal, static_cast<int>(N - 1));
}

// What one Encode (direction 0) or Decode of `input` appends to an empty output.
inline std::string Apply(CFilter& filter, const std::string& input, int direction = 0)
{
    filter.GetOutput()->Free();
    const qnbuffer in = Wrap(input);
    filter.Process(&in, direction);
    std::string out = Bytes(*filter.GetOutput());
    filter.GetOutput()->Free();
    return out;
}

// Bytes with runs of every length up to `longestRun`, the escape byte 100 and zero bytes
// among them, so that run coders meet both their block and their byte-by-byte paths.
inline std::string RandomBytes(std::mt19937& random, std::size_t size, unsigned longestRun)
{
    std::string s;
    while (s.size() < size) {
        const unsigned kind = random() % 8;
        const char value = kind == 0 ? 100 : kind == 1 ? 0 : static_cast<char>(random());
        const unsigned run = kind < 4 ? 1 + random() % longestRun : 1;
        s.append(run, value);
    }
    s.resize(size);
    return s;
}
