// "XOR": combines every byte with a key byte by exclusive or. Decode is Encode.
#pragma once

#include "filters/filter.h"

class CXorFilter : public CFilter {
public:
    // The key is the low 8 bits of `key`.
    explicit CXorFilter(int key);
    // 0, appending nothing, for an input without bytes or an output that cannot grow.
    int Encode(const qnbuffer* buffer) override;
    int Decode(const qnbuffer* buffer) override;
    unsigned char GetKey() const { return key; }

private:
    unsigned char key;
};
