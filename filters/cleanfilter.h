// "CLEAN": keeps the ASCII digits and letters of its input, in order, and drops every other
// byte. Decode is Encode. A backward chain run makes one of its own; it has no name to add.
#pragma once

#include <cstdint>

#include "filters/filter.h"

class CCleanFilter : public CFilter {
public:
    CCleanFilter();
    // 0, appending nothing, for an input without bytes or an output that cannot grow; 1 also
    // when no byte passes.
    int Encode(const qnbuffer* buffer) override;
    int Decode(const qnbuffer* buffer) override;

    // When the bytes that pass are exactly the first m of `buffer` (clean text, perhaps with
    // a line end behind it), m, so that the output would be that prefix; otherwise -1.
    static std::int32_t KeptPrefix(const qnbuffer* buffer);
};

// The loop of the transform: writes the letters and digits of the n bytes at `in` to `out`
// and returns how many.
std::int32_t KeepLettersAndDigits(const unsigned char* in, std::int32_t n, unsigned char* out);
