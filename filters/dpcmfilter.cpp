#include "filters/dpcmfilter.h"

#include "filters/runencoder.h"
#include "filters/runlength.h"

CDpcmFilter::CDpcmFilter()
{
    SetName("DPCM");
}

int CDpcmFilter::Encode(const qnbuffer* buffer)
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
    if (!PutRun(output, 1, in[0]))
        return 0;
    if (n == 1)
        return 1;
    RunCounter counter{static_cast<unsigned char>(in[1] - in[0]), 1};
    if (!EncodeRuns<true>(output, counter, in, 2, n))
        return 0;
    ReportRate(output->GetLength() - before, n);
    return 1;
}

int CDpcmFilter::Decode(const qnbuffer* buffer)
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
    unsigned sum = 0; // its low 8 bits; a full register keeps the additions free of merges
    WalkRuns(
        in, n,
        [&p, &sum](const unsigned char* literals, std::int32_t count) {
            unsigned running = sum;
            for (std::int32_t i = 0; i < count; ++i) {
                running += literals[i];
                p[i] = static_cast<unsigned char>(running);
            }
            sum = running;
            p += count;
        },
        [&p, &sum](unsigned count, unsigned char value) {
            for (unsigned i = 0; i < count; ++i) {
                sum += value;
                p[i] = static_cast<unsigned char>(sum);
            }
            p += count;
        });
    GetOutput()->EndAppend(static_cast<std::int32_t>(p - out));
    return 1;
}
