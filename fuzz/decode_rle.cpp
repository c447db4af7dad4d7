// "RLE" Decode of arbitrary bytes, read as a run-coded stream:
// it never fails on them and gives what the plain decoder gives.
#include <cstddef>
#include <cstdint>

#include "filtercheck.h"
#include "filters/rlefilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ref::Bytes in(data, data + size);
    CRleFilter filter;
    const ref::Bytes out = fuzz::Transform(filter, in, 1);
    FUZZ_CHECK(out == ref::RleDecode(in), "decoded as the plain decoder does");
    return 0;
}
