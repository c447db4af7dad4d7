#include "filters/xorfilter.h"

#include <cstdint>

CXorFilter::CXorFilter(int keyValue) : key(static_cast<unsigned char>(keyValue))
{
    SetName("XOR");
}

int CXorFilter::Encode(const qnbuffer* buffer)
{
    if (buffer == GetOutput()) {
        const qnbuffer copy(*buffer);
        return Encode(&copy);
    }
    const unsigned char* in = InputBytes(buffer);
    if (!in)
        return 0;
    const std::int32_t n = buffer->GetLength();
    unsigned char* out = reinterpret_cast<unsigned char*>(GetOutput()->BeginAppend(n));
    if (!out)
        return 0;
    for (std::int32_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(in[i] ^ key);
    GetOutput()->EndAppend(n);
    return 1;
}

int CXorFilter::Decode(const qnbuffer* buffer)
{
    return Encode(buffer);
}
