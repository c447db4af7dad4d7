/*
 * Runs one exclusive-or loop over the buffer through Transform, for both directions.
 */
#include "filters/xorfilter.h"

#include <cstdint>

// The cast wraps modulo 256: 257 acts as 1, -1 as 255.
CXorFilter::CXorFilter(int keyValue) : key(static_cast<unsigned char>(keyValue)) { SetName("XOR"); }

int CXorFilter::Encode(const qnbuffer* buffer)
{
    return Transform(buffer, SameLength,
                     [this](const unsigned char* in, std::int32_t n, unsigned char* out) {
                         for (std::int32_t i = 0; i < n; ++i)
                             out[i] = static_cast<unsigned char>(in[i] ^ key);
                         return n;
                     });
}

// The same key undoes itself: with key 3, 65 becomes 66, then 65 again.
int CXorFilter::Decode(const qnbuffer* buffer) { return Encode(buffer); }
