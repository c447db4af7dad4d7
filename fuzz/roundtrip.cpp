// Round trips over arbitrary bytes: the Compress chain, every filter's Encode then Decode, and
// a chain of stages picked by the input. Each forward transform must also be the one the plain
// stages give, so that a round trip cannot pass by undoing a wrong encoding.
//
// Input: bytes 0-3 give the SHIFT count and the XOR key (low byte of the same number), byte 4
// the number of stages of the picked chain and bytes 5 on their kinds; the bytes transformed
// are the whole input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "filters/filtertext.h"
#include "core/report.h"
#include "filtercheck.h"
#include "filters/dpcmfilter.h"
#include "filters/hexafilter.h"
#include "filters/reversefilter.h"
#include "filters/rlefilter.h"
#include "filters/shiftfilter.h"
#include "filters/xorfilter.h"

namespace {

using ref::Bytes;

Bytes RunFilterText(const Bytes& in, int direction)
{
    qnbuffer result;
    const char* bytes = in.empty() ? nullptr : reinterpret_cast<const char*>(in.data());
    FUZZ_CHECK(FilterText(bytes, static_cast<std::int32_t>(in.size()), direction, result) == 1,
               "FilterText runs");
    fuzz::CheckTerminated(result, "zero byte behind the FilterText result");
    return ref::Of(result);
}

void CheckCompressChain(const Bytes& text)
{
    const Bytes compressed = RunFilterText(text, 0);
    FUZZ_CHECK(compressed == ref::Compress(text, CHAIN_SHIFT_COUNT, CHAIN_XOR_BYTE),
               "Compress as the plain stages give it");
    FUZZ_CHECK(RunFilterText(compressed, 1) == text, "Uncompress of Compress gives the text back");
}

void CheckFilter(CFilter& filter, const Bytes& in, const Bytes& encoded)
{
    FUZZ_CHECK(fuzz::Transform(filter, in, 0) == encoded, "Encode as the plain filter does");
    FUZZ_CHECK(fuzz::Transform(filter, encoded, 1) == in, "Decode of Encode gives the input");
}

void CheckEachFilter(const Bytes& in, std::int32_t parameter)
{
    CReverseFilter reverse;
    CheckFilter(reverse, in, ref::Reverse(in));
    CShiftFilter shift(parameter);
    CheckFilter(shift, in, ref::Shift(in, parameter, true));
    CXorFilter xorFilter(parameter);
    FUZZ_CHECK(xorFilter.GetKey() == (parameter & 0xFF), "XOR keeps the low 8 bits as its key");
    CheckFilter(xorFilter, in, ref::Xor(in, parameter));
    CHexaFilter hexa;
    CheckFilter(hexa, in, ref::HexaEncode(in));
    CRleFilter rle;
    CheckFilter(rle, in, ref::RleEncode(in));
    CDpcmFilter dpcm;
    CheckFilter(dpcm, in, ref::DpcmEncode(in));
}

struct Stage {
    const char* name;
    Bytes (*encode)(const Bytes&, std::int32_t parameter);
};

const Stage kStages[] = {
    {"REVERSE", [](const Bytes& b, std::int32_t) { return ref::Reverse(b); }},
    {"shift", [](const Bytes& b, std::int32_t p) { return ref::Shift(b, p, true); }},
    {"Xor", [](const Bytes& b, std::int32_t p) { return ref::Xor(b, p); }},
    {"rle", [](const Bytes& b, std::int32_t) { return ref::RleEncode(b); }},
    {"DPCM", [](const Bytes& b, std::int32_t) { return ref::DpcmEncode(b); }},
    {"HEXA", [](const Bytes& b, std::int32_t) { return ref::HexaEncode(b); }},
};
constexpr std::size_t kStageKinds = sizeof kStages / sizeof kStages[0];

// Stages picked by the input, then "HEXA", so that the backward run's cleaning stage keeps
// every byte of the forward result.
void CheckPickedChain(const Bytes& in, std::int32_t parameter)
{
    if (in.size() < 5) return;
    const std::size_t picked = std::min<std::size_t>(in[4] % 5, in.size() - 5);
    CFilter chain;
    Bytes expected = in;
    for (std::size_t i = 0; i < picked; ++i) {
        const Stage& stage = kStages[in[5 + i] % kStageKinds];
        FUZZ_CHECK(chain.AddFilter(stage.name, parameter) == 1, "AddFilter of a known name");
        expected = stage.encode(expected, parameter);
    }
    FUZZ_CHECK(chain.AddFilter("hexa", 0) == 1, "AddFilter of HEXA");
    expected = ref::HexaEncode(expected);

    const qnbuffer input(in.data(), static_cast<std::int32_t>(in.size()));
    FUZZ_CHECK(chain.Run(&input, 0) == 1 && !chain.LastRunFailed(), "forward run");
    FUZZ_CHECK(ref::Of(*chain.GetIoBuffer(0)) == expected, "forward run as the plain stages");
    for (int i = 0; i < chain.GetFilterCount(); ++i)
        FUZZ_CHECK(chain.GetFilter(i)->GetOutput()->GetLength() == 0, "stage outputs empty");

    const qnbuffer forward(*chain.GetIoBuffer(0));
    FUZZ_CHECK(chain.Run(&forward, 1) == 1 && !chain.LastRunFailed(), "backward run");
    FUZZ_CHECK(ref::Of(*chain.GetIoBuffer(0)) == in, "backward run gives the input back");
    fuzz::CheckTerminated(*chain.GetIoBuffer(0), "zero byte behind the chain's result");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ReportSetStream(nullptr);  // the encoders' report lines would drown the fuzzer's output
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes in(data, data + size);
    std::int32_t parameter = 0;
    if (size >= 4) std::memcpy(&parameter, data, sizeof parameter);
    CheckCompressChain(in);
    CheckEachFilter(in, parameter);
    CheckPickedChain(in, parameter);
    return 0;
}
