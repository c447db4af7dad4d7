#include "filters/reversefilter.h"

#include <cstdint>
#include <cstring>

void ReverseBytes(const unsigned char* in, std::int32_t n, unsigned char* out)
{
    std::int32_t i = 0;
    // Eight bytes at a time: a byte swap of a word reverses its bytes on any host.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + n - i - 8, 8);
        word = __builtin_bswap64(word);
        std::memcpy(out + i, &word, 8);
    }
    for (; i < n; ++i) out[i] = in[n - 1 - i];
}

CReverseFilter::CReverseFilter() { SetName("REVERSE"); }

int CReverseFilter::Encode(const qnbuffer* buffer)
{
    return Transform(buffer, SameLength,
                     [](const unsigned char* in, std::int32_t n, unsigned char* out) {
                         ReverseBytes(in, n, out);
                         return n;
                     });
}

int CReverseFilter::Decode(const qnbuffer* buffer) { return Encode(buffer); }
