/*
 * Codes runs of equal bytes into the output buffer and expands them again, leaving the run loops
 * to EncodeRuns and ExpandRuns and the framing to Transform.
 */
#include "filters/rlefilter.h"

#include <cstring>

#include "filters/runencoder.h"

CRleFilter::CRleFilter() { SetName("RLE"); }

int CRleFilter::Encode(const qnbuffer* buffer)
{
    return Transform(buffer, [this](const unsigned char* in, std::int32_t n) {
        qnbuffer* output = GetOutput();
        const std::int32_t before = output->GetLength();
        // The first byte opens the run, so feeding starts at element 1; this needs n to be at
        // least 1.
        RunCounter counter{in[0], 1};
        if (!EncodeRuns<false>(output, counter, in, 1, n)) return 0;
        ReportRate(output->GetLength() - before, n);
        return 1;
    });
}

int CRleFilter::Decode(const qnbuffer* buffer)
{
    return Transform(
        buffer, ExpandedLength, [](const unsigned char* in, std::int32_t n, unsigned char* out) {
            return ExpandRuns(
                in, n, out,
                [](const unsigned char* literals, std::int32_t count, unsigned char* to) {
                    std::memcpy(to, literals, static_cast<std::size_t>(count));
                    return to + count;
                },
                [](unsigned count, unsigned char value, unsigned char* to) {
                    // The count is a raw stream byte, so it can reach 255, past RUN_MAX; 0 writes
                    // nothing.
                    std::memset(to, value, count);
                    return to + count;
                });
        });
}
