// Runs one engine filter over some bytes and checks what every transform promises: its result
// (1 for input with bytes, 0 for none), its input left untouched, its output appended behind
// what was there, and the zero byte behind the output.
#pragma once

#include <algorithm>

#include "fuzzcheck.h"
#include "filters/filter.h"
#include "reference.h"

namespace fuzz {

inline void CheckTerminated(const qnbuffer& buffer, const char* what)
{
    if (buffer.GetOwnerCount()) FUZZ_CHECK(buffer.GetData()[buffer.GetLength()] == 0, what);
}

// The output of `filter` (Encode for direction 0, else Decode) over `in`, run twice without
// emptying the output: the second result must be the first one again, behind it.
inline ref::Bytes Transform(CFilter& filter, const ref::Bytes& in, int direction)
{
    // The filter reads a copy, so that a write into its input shows.
    const ref::Bytes copy = in;
    const char* bytes = reinterpret_cast<const char*>(copy.data());
    const qnbuffer input(in.empty() ? nullptr : bytes, static_cast<std::int32_t>(in.size()));
    qnbuffer* output = filter.GetOutput();
    output->Free();
    const int expected = in.empty() ? 0 : 1;
    FUZZ_CHECK(filter.Process(&input, direction) == expected, "transform result");
    const ref::Bytes once = ref::Of(*output);
    CheckTerminated(*output, "zero byte behind the output");
    FUZZ_CHECK(filter.Process(&input, direction) == expected, "second transform result");
    const ref::Bytes twice = ref::Of(*output);
    FUZZ_CHECK(twice.size() == 2 * once.size(), "second transform appends as much again");
    FUZZ_CHECK(std::equal(once.begin(), once.end(), twice.begin()) &&
                   std::equal(once.begin(), once.end(), twice.begin() + once.size()),
               "second transform appends the same bytes behind the first");
    CheckTerminated(*output, "zero byte behind the output");
    FUZZ_CHECK(input.GetLength() == static_cast<std::int32_t>(in.size()) && copy == in,
               "input left untouched");
    output->Free();
    return once;
}

}  // namespace fuzz
