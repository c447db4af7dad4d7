#include "filters/cleanfilter.h"

#include <cstdint>
#include <cstring>

namespace {

// Branch-free, so that the test of a block compiles to vector code.
unsigned Kept(unsigned char c)
{
    // Both differences wrap as unsigned bytes, so one comparison checks both ends of a range: '/'
    // gives 255, not -1. Setting bit 0x20 folds upper case onto lower.
    return static_cast<unsigned>(static_cast<unsigned char>(c - '0') < 10) |
           static_cast<unsigned>(static_cast<unsigned char>((c | 0x20) - 'a') < 26);
}

}  // namespace

std::int32_t KeepLettersAndDigits(const unsigned char* in, std::int32_t n, unsigned char* out)
{
    std::int32_t written = 0;
    constexpr std::int32_t kBlock = 64;
    std::int32_t i = 0;
    // Compressed text is all digits and letters: such blocks are copied whole.
    for (; i + kBlock <= n; i += kBlock) {
        unsigned all = 1;
        for (std::int32_t j = 0; j < kBlock; ++j) all &= Kept(in[i + j]);
        if (all) {
            std::memcpy(out + written, in + i, kBlock);
            written += kBlock;
            continue;
        }
        for (std::int32_t j = 0; j < kBlock; ++j) {
            out[written] = in[i + j];
            written += Kept(in[i + j]);
        }
    }
    for (; i < n; ++i) {
        out[written] = in[i];
        written += Kept(in[i]);
    }
    return written;
}

CCleanFilter::CCleanFilter() { SetName("CLEAN"); }

int CCleanFilter::Encode(const qnbuffer* buffer)
{
    return Transform(buffer, SameLength, KeepLettersAndDigits);
}

std::int32_t CCleanFilter::KeptPrefix(const qnbuffer* buffer)
{
    const unsigned char* in = InputBytes(buffer);
    if (!in) return -1;
    const std::int32_t n = buffer->GetLength();
    constexpr std::int32_t kBlock = 64;
    std::int32_t m = 0;
    for (; m + kBlock <= n; m += kBlock) {
        unsigned all = 1;
        for (std::int32_t j = 0; j < kBlock; ++j) all &= Kept(in[m + j]);
        if (!all) break;
    }
    while (m < n && Kept(in[m])) ++m;
    for (std::int32_t i = m; i < n; ++i) {
        if (Kept(in[i])) return -1;
    }
    return m;
}

int CCleanFilter::Decode(const qnbuffer* buffer) { return Encode(buffer); }
