#include "filters/filtertext.h"

#include "filters/filter.h"

int FilterText(const char* bytes, std::int32_t length, int direction, qnbuffer& result)
{
    result.Free();
    if (length < 0 || (!bytes && length > 0)) return 0;
    const qnbuffer text(bytes, length);  // wraps the caller's bytes, no copy
    CFilter chain;
    const bool built = chain.AddFilter("REVERSE", 0) &&
                       chain.AddFilter("SHIFT", CHAIN_SHIFT_COUNT) &&
                       chain.AddFilter("XOR", CHAIN_XOR_BYTE) && chain.AddFilter("DPCM", 0) &&
                       chain.AddFilter("HEXA", 0);
    if (!built) return 0;  // out of memory: a chain short of a stage would give a wrong result
    chain.Run(&text, direction);
    if (chain.LastRunFailed()) return 0;
    result.Take(*chain.GetIoBuffer(0));
    return 1;
}
