// "RLE": run-length coding of equal bytes in the run format (see runformat.h).
//
// Encode prints the report line with the rate 100 × (1 − appended / input length).
#pragma once

#include "filters/filter.h"

class CRleFilter : public CFilter {
public:
    CRleFilter();
    // 0, appending and printing nothing, for an input without bytes; 0 also when the output
    // cannot grow (what was appended stays).
    int Encode(const qnbuffer* buffer) override;
    // Expands a run-coded stream; an escape cut short ends it. 0 as for Encode.
    int Decode(const qnbuffer* buffer) override;
};
