// "DPCM": the first byte, then the difference of every further byte from the one before it
// (modulo 256), run-length coded in the run format (see runformat.h).
//
// Encode of two or more bytes prints the report line with the rate
// 100 × (1 − appended / input length); a one-byte input prints nothing.
#pragma once

#include "filters/filter.h"

class CDpcmFilter : public CFilter {
public:
    CDpcmFilter();
    // 0, appending and printing nothing, for an input without bytes; 0 also when the output
    // cannot grow (what was appended stays).
    int Encode(const qnbuffer* buffer) override;
    // Expands the differences and sums them back, starting from 0; an escape cut short ends
    // the stream. 0 as for Encode.
    int Decode(const qnbuffer* buffer) override;
};
