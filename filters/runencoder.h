// The run-counting machine shared by the "RLE" and "DPCM" encoders, and the loop that feeds
// it straight into an output buffer.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/qnbuffer.h"
#include "filters/runformat.h"

struct RunCounter {
    unsigned char current;
    unsigned count;  // 0 right after a run of RUN_MAX was written

    unsigned char* Feed(unsigned char element, unsigned char* out)
    {
        if (element == current) {
            if (++count == RUN_MAX) {
                out = WriteRun(out, RUN_MAX, current);
                count = 0;
            }
            return out;
        }
        out = WriteRun(out, count, current);
        current = element;
        count = 1;
        return out;
    }
};

// The elements of an input: its bytes ("RLE"), or the difference of every byte from the one
// before it ("DPCM"), both modulo 256.
template <bool DIFFERENCES>
struct Elements {
    const unsigned char* in;

    unsigned char operator()(std::int32_t i) const
    {
        return DIFFERENCES ? static_cast<unsigned char>(in[i] - in[i - 1]) : in[i];
    }

    // Sixteen elements from i on, in a vector (GCC and Clang vector extensions).
    using Vector = unsigned char __attribute__((vector_size(16)));
    static Vector Load(const unsigned char* from)
    {
        Vector v;
        std::memcpy(&v, from, sizeof v);
        return v;
    }
    Vector Block(std::int32_t i) const
    {
        return DIFFERENCES ? Load(in + i) - Load(in + i - 1) : Load(in + i);
    }
};

// The first of the eight byte lanes of `mask` that is not zero, lane 0 first in memory.
inline std::int32_t FirstLane(std::uint64_t mask)
{
    return (std::endian::native == std::endian::little ? std::countr_zero(mask)
                                                       : std::countl_zero(mask)) /
           8;
}

// Feeds elements first to end - 1 of `in` into `counter`, writing every run that ends to
// `out`, and returns the end of what it wrote. `counter` must hold element first - 1, and
// first must be at least 1 (2 for DIFFERENCES: the block compares with the element before
// it). Every element writes at most 3 bytes, so `out` needs room for 3 an element.
template <bool DIFFERENCES>
unsigned char* FeedRuns(RunCounter& counter, const unsigned char* in, std::int32_t first,
                        std::int32_t end, unsigned char* out)
{
    using E = Elements<DIFFERENCES>;
    const E element{in};
    constexpr std::int32_t kBlock = 16;
    unsigned char* p = out;
    std::int32_t i = first;
    // Text rarely repeats an element. A block in which no element equals the one before it
    // (the first compared with the open run's) and none is the escape byte is the open run
    // followed by fifteen literals, the last element opening the next run.
    for (; i + kBlock <= end; i += kBlock) {
        const typename E::Vector e = element.Block(i);
        const typename E::Vector before = element.Block(i - 1);
        const typename E::Vector special = (e == RUN_ESCAPE) | (e == before);
        std::uint64_t halves[2];
        std::memcpy(halves, &special, sizeof halves);
        // The elements before the first special one are the open run's end and literals.
        const std::int32_t plain =
            halves[0] ? FirstLane(halves[0]) : (halves[1] ? 8 + FirstLane(halves[1]) : kBlock);
        if (plain > 0) {
            p = WriteRun(p, counter.count, counter.current);
            std::memcpy(p, &e, kBlock);  // the room holds 3 bytes an element: 16 fit
            p += plain - 1;
            counter.current = e[plain - 1];
            counter.count = 1;
        }
        for (std::int32_t j = plain; j < kBlock; ++j) p = counter.Feed(e[j], p);
    }
    for (; i < end; ++i) p = counter.Feed(element(i), p);
    return p;
}

// Feeds elements first to n - 1 into `counter`, then writes the open run, appending
// everything to `output` (first as for FeedRuns). Each slice reserves 3 bytes an element and
// gives back the rest; a slice that does not fit is halved. False when the output cannot
// grow (what was appended stays).
template <bool DIFFERENCES>
bool EncodeRuns(qnbuffer* output, RunCounter& counter, const unsigned char* in, std::int32_t first,
                std::int32_t n)
{
    constexpr std::int32_t kLongestSlice = 64 << 20;
    std::int32_t slice = kLongestSlice;
    std::int32_t i = first;
    for (;;) {
        std::int32_t k = std::min(slice, n - i);
        unsigned char* out = nullptr;
        for (;;) {
            const std::int64_t room = 3 * static_cast<std::int64_t>(k) + (i + k == n ? 3 : 0);
            if (room <= qnbuffer::kMaxLength)
                out = reinterpret_cast<unsigned char*>(
                    output->BeginAppend(static_cast<std::int32_t>(room)));
            if (out) break;
            if (k <= 1) return false;
            k = (k + 1) / 2;
            slice = k;
        }
        unsigned char* p = FeedRuns<DIFFERENCES>(counter, in, i, i + k, out);
        i += k;
        const bool last = i == n;
        if (last) p = WriteRun(p, counter.count, counter.current);
        output->EndAppend(static_cast<std::int32_t>(p - out));
        if (last) return true;
    }
}
