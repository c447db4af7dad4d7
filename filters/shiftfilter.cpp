#include "filters/shiftfilter.h"

#include <cstdint>
#include <cstring>

#include "filters/bits.h"

namespace {

// out[i] takes the high bits from in[i] and the wrapped low bits from the byte before it.
void RotateTowardsEnd(const unsigned char* in, unsigned char* out, std::int32_t n, unsigned r)
{
    out[0] = static_cast<unsigned char>((in[0] >> r) | (in[n - 1] << (8 - r)));
    std::int32_t i = 1;
    for (; i + 8 <= n; i += 8)
        StoreBits(out + i, (LoadBits(in + i) >> r) | (std::uint64_t{in[i - 1]} << (64 - r)));
    for (; i < n; ++i) out[i] = static_cast<unsigned char>((in[i] >> r) | (in[i - 1] << (8 - r)));
}

// out[i] takes the low bits from in[i] and the wrapped high bits from the byte after it.
void RotateTowardsFront(const unsigned char* in, unsigned char* out, std::int32_t n, unsigned r)
{
    std::int32_t i = 0;
    for (; i + 9 <= n; i += 8) StoreBits(out + i, (LoadBits(in + i) << r) | (in[i + 8] >> (8 - r)));
    for (; i + 1 < n; ++i)
        out[i] = static_cast<unsigned char>((in[i] << r) | (in[i + 1] >> (8 - r)));
    out[n - 1] = static_cast<unsigned char>((in[n - 1] << r) | (in[0] >> (8 - r)));
}

}  // namespace

CShiftFilter::CShiftFilter(std::int32_t rotation) : count(rotation) { SetName("SHIFT"); }

int CShiftFilter::Encode(const qnbuffer* buffer) { return Rotate(buffer, count % 8 >= 0); }

int CShiftFilter::Decode(const qnbuffer* buffer) { return Rotate(buffer, count % 8 < 0); }

int CShiftFilter::Rotate(const qnbuffer* buffer, bool towardsEnd)
{
    // The bytes are read in place and the result written straight to the output: nothing
    // writes the input, so no private copy of it is needed.
    const int remainder = count % 8;
    const unsigned r = static_cast<unsigned>(remainder < 0 ? -remainder : remainder);
    return Transform(buffer, SameLength,
                     [r, towardsEnd](const unsigned char* in, std::int32_t n, unsigned char* out) {
                         if (r == 0)
                             std::memcpy(out, in, static_cast<std::size_t>(n));
                         else if (towardsEnd)
                             RotateTowardsEnd(in, out, n, r);
                         else
                             RotateTowardsFront(in, out, n, r);
                         return n;
                     });
}
