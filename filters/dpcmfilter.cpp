/*
 * Codes a buffer as its first byte and the run-length coded differences that follow, and sums them
 * back. Encode appends to the output by itself, while Decode writes into room measured beforehand
 * by ExpandedLength.
 */
#include "filters/dpcmfilter.h"

#include "filters/runencoder.h"

CDpcmFilter::CDpcmFilter() { SetName("DPCM"); }

int CDpcmFilter::Encode(const qnbuffer* buffer)
{
    return Transform(buffer, [this](const unsigned char* in, std::int32_t n) {
        qnbuffer* output = GetOutput();
        const std::int32_t before = output->GetLength();
        if (!PutRun(output, 1, in[0])) return 0;
        if (n == 1) return 1;
        // The first difference opens the counter, so EncodeRuns goes on at index 2. The bytes 10,
        // 12, 14 give 10 and then the difference 2 twice.
        RunCounter counter{static_cast<unsigned char>(in[1] - in[0]), 1};
        if (!EncodeRuns<true>(output, counter, in, 2, n)) return 0;
        ReportRate(output->GetLength() - before, n);
        return 1;
    });
}

int CDpcmFilter::Decode(const qnbuffer* buffer)
{
    return Transform(
        buffer, ExpandedLength, [](const unsigned char* in, std::int32_t n, unsigned char* out) {
            // Both lambdas share this sum, because a run continues from the last literal: after
            // 10, a run of three 2s gives 12, 14, 16.
            unsigned sum = 0;  // its low 8 bits; a full register keeps the additions free of merges
            return ExpandRuns(
                in, n, out,
                [&sum](const unsigned char* literals, std::int32_t count, unsigned char* to) {
                    unsigned running = sum;
                    for (std::int32_t i = 0; i < count; ++i) {
                        running += literals[i];
                        to[i] = static_cast<unsigned char>(running);
                    }
                    sum = running;
                    return to + count;
                },
                [&sum](unsigned count, unsigned char value, unsigned char* to) {
                    for (unsigned i = 0; i < count; ++i) {
                        sum += value;
                        to[i] = static_cast<unsigned char>(sum);
                    }
                    return to + count;
                });
        });
}
