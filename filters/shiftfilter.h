// "SHIFT": rotates the bits of the whole buffer, taken as one bit string (byte 0 first, the
// most significant bit of each byte first), by the count's remainder r by 8.
//
// Encode rotates towards the end of the string (the last r bits wrap to the front), Decode
// towards the front. A negative r turns the other way: Encode with r < 0 does what Decode does
// with -r, and the reverse, so Decode always restores what Encode produced.
#pragma once

#include <cstdint>

#include "filters/filter.h"

class CShiftFilter : public CFilter {
public:
    explicit CShiftFilter(std::int32_t count);
    // 0, appending nothing, for an input without bytes or an output that cannot grow.
    int Encode(const qnbuffer* buffer) override;
    int Decode(const qnbuffer* buffer) override;
    std::int32_t GetCount() const { return count; }

private:
    // Rotates towards the end of the bit string for `towardsEnd`, else towards the front.
    int Rotate(const qnbuffer* buffer, bool towardsEnd);

    std::int32_t count;
};
