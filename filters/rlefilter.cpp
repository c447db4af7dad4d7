#include "filters/rlefilter.h"

#include <cstring>

#include "core/report.h"
#include "filters/runencoder.h"
#include "filters/runlength.h"

CRleFilter::CRleFilter()
{
    SetName("RLE");
}

int CRleFilter::Encode(const qnbuffer* buffer)
{
    if (buffer == GetOutput()) {
        const qnbuffer copy(*buffer);
        return Encode(&copy);
    }
    const unsigned char* in = InputBytes(buffer);
    if (!in)
        return 0;
    const std::int32_t n = buffer->GetLength();
    qnbuffer* output = GetOutput();
    const std::int32_t before = output->GetLength();
    RunCounter counter{in[0], 1};
    if (!EncodeRuns<false>(output, counter, in, 1, n))
        return 0;
    ReportRate(output->GetLength() - before, n);
    return 1;
}

int CRleFilter::Decode(const qnbuffer* buffer)
{
    if (buffer == GetOutput()) {
        const qnbuffer copy(*buffer);
        return Decode(&copy);
    }
    const unsigned char* in = InputBytes(buffer);
    if (!in)
        return 0;
    const std::int32_t n = buffer->GetLength();
    unsigned char* out = nullptr;
    if (!BeginExpansion(GetOutput(), in, n, &out))
        return 0;
    if (!out)
        return 1; // nothing but empty escapes, or an escape cut short
    unsigned char* p = out;
    WalkRuns(
        in, n,
        [&p](const unsigned char* literals, std::int32_t count) {
            std::memcpy(p, literals, static_cast<std::size_t>(count));
            p += count;
        },
        [&p](unsigned count, unsigned char value) {
            std::memset(p, value, count);
            p += count;
        });
    GetOutput()->EndAppend(static_cast<std::int32_t>(p - out));
    return 1;
}
