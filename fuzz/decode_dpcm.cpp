// "DPCM" Decode of arbitrary bytes, read as a run-coded stream of differences:
// it never fails on them and gives what the plain decoder gives.
#include <cstddef>
#include <cstdint>

#include "filtercheck.h"
#include "filters/dpcmfilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ref::Bytes in(data, data + size);
    CDpcmFilter filter;
    const ref::Bytes out = fuzz::Transform(filter, in, 1);
    FUZZ_CHECK(out == ref::DpcmDecode(in), "decoded as the plain decoder does");
    return 0;
}
