// "HEXA" Decode of arbitrary bytes, read as pairs of characters each converted as "%02X" on
// its own: it never fails on them and gives what the plain decoder gives.
#include <cstddef>
#include <cstdint>

#include "filtercheck.h"
#include "filters/hexafilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ref::Bytes in(data, data + size);
    CHexaFilter filter;
    const ref::Bytes out = fuzz::Transform(filter, in, 1);
    FUZZ_CHECK(out == ref::HexaDecode(in), "decoded as the plain decoder does");
    return 0;
}
