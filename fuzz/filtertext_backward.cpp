// FilterText backwards (Uncompress) of arbitrary text: it never fails on a text of this size,
// leaves the text alone, and gives what the plain stages give.
#include <cstddef>
#include <cstdint>

#include "filters/filtertext.h"
#include "filtercheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ref::Bytes text(data, data + size);
    const ref::Bytes copy = text;
    qnbuffer result;
    const char* bytes = size ? reinterpret_cast<const char*>(copy.data()) : nullptr;
    FUZZ_CHECK(FilterText(bytes, static_cast<std::int32_t>(size), 1, result) == 1,
               "Uncompress runs");
    FUZZ_CHECK(copy == text, "the text left untouched");
    fuzz::CheckTerminated(result, "zero byte behind the result");
    FUZZ_CHECK(ref::Of(result) == ref::Uncompress(text, CHAIN_SHIFT_COUNT, CHAIN_XOR_BYTE),
               "Uncompress as the plain stages give it");
    return 0;
}
