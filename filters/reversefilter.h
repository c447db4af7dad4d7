// "REVERSE": reverses the order of the bytes. Decode is Encode.
#pragma once

#include <cstdint>

#include "filters/filter.h"

class CReverseFilter : public CFilter {
public:
    CReverseFilter();
    // 0, appending nothing, for an input without bytes or an output that cannot grow.
    int Encode(const qnbuffer* buffer) override;
    int Decode(const qnbuffer* buffer) override;
};

// The loop of the transform: out[i] = in[n - 1 - i]; the two must not overlap.
void ReverseBytes(const unsigned char* in, std::int32_t n, unsigned char* out);
