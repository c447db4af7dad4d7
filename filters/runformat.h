// The run format of "RLE" and "DPCM": a plain sequence of items, each either a literal byte
// other than RUN_ESCAPE, standing for itself, or the three bytes RUN_ESCAPE, count, value,
// standing for `count` times `value`. An element equal to RUN_ESCAPE is always escaped.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/qnbuffer.h"

constexpr int RUN_ESCAPE = 100;
// The longest run one escape carries; a longer run is written as several items.
constexpr int RUN_MAX = 250;

// The report line of both encoders, for an encoding that appended `appended` bytes for
// `inputLength`: the rate 100 × (1 − appended / inputLength).
void ReportRate(std::int64_t appended, std::int32_t inputLength);

// Appends one run of `count` times `value`: nothing for count 0; RUN_ESCAPE, the low 8 bits
// of count and the value when count is above 3 or the value is RUN_ESCAPE; else the value
// count times. 1, or 0 when the output could not grow (then it is unchanged).
int PutRun(qnbuffer* output, std::uint16_t count, unsigned char value);

// PutRun into memory with room for 3 bytes; returns the end of what it wrote.
inline unsigned char* WriteRun(unsigned char* out, unsigned count, unsigned char value)
{
    if (count == 0) return out;
    if (count > 3 || value == RUN_ESCAPE) {
        out[0] = RUN_ESCAPE;
        out[1] = static_cast<unsigned char>(count);
        out[2] = value;
        return out + 3;
    }
    out[0] = out[1] = out[2] = value;
    return out + count;
}

// Walks a run-coded stream: literals(first, count) for every stretch of literal bytes and
// run(count, value) for every complete escape. An escape with fewer than two bytes behind it
// ends the stream.
template <class Literals, class Run>
void WalkRuns(const unsigned char* in, std::int32_t n, Literals literals, Run run)
{
    std::int32_t i = 0;
    while (i < n) {
        const void* found = std::memchr(in + i, RUN_ESCAPE, static_cast<std::size_t>(n - i));
        const std::int32_t escape =
            found ? static_cast<std::int32_t>(static_cast<const unsigned char*>(found) - in) : n;
        if (escape > i) literals(in + i, escape - i);
        if (escape >= n || n - escape < 3) return;
        run(in[escape + 1], in[escape + 2]);
        i = escape + 3;
    }
}

// The number of bytes that decoding the run-coded stream `in` gives.
std::int64_t ExpandedLength(const unsigned char* in, std::int32_t n);

// The frame both decoders share, inside CFilter::Transform with ExpandedLength as its room:
// walks the stream into `out`, where literals(first, count, to) and repeat(count, value, to)
// write an item at `to` and return the end of what they wrote. Returns the bytes written.
template <class Literals, class Repeat>
std::int32_t ExpandRuns(const unsigned char* in, std::int32_t n, unsigned char* out,
                        Literals literals, Repeat repeat)
{
    unsigned char* p = out;
    WalkRuns(
        in, n,
        [&](const unsigned char* first, std::int32_t count) { p = literals(first, count, p); },
        [&](unsigned count, unsigned char value) { p = repeat(count, value, p); });
    return static_cast<std::int32_t>(p - out);
}
