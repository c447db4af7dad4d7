/*
 * Reports the rate of an encoding and prepares a decoder's output: BeginExpansion first walks the
 * whole stream through ExpandedLength, then asks for exactly that many bytes.
 */
#include "filters/runlength.h"

#include "core/report.h"
#include "filters/runformat.h"

void ReportRate(std::int64_t appended, std::int32_t inputLength)
{
    const double quotient = static_cast<double>(appended) / static_cast<double>(inputLength);
    ReportCompression(100.0 * (1.0 - quotient));
}

std::int64_t ExpandedLength(const unsigned char* in, std::int32_t n)
{
    std::int64_t total = 0;
    WalkRuns(
        in, n, [&total](const unsigned char*, std::int32_t count) { total += count; },
        [&total](unsigned count, unsigned char) { total += count; });
    return total;
}

bool BeginExpansion(qnbuffer* output, const unsigned char* in, std::int32_t n,
                    unsigned char** out)
{
    *out = nullptr;
    const std::int64_t total = ExpandedLength(in, n);
    if (total == 0)
        return true;
    // Compared in 64 bits, before the cast below could cut the total: three coded bytes can stand
    // for 255.
    if (total > qnbuffer::MAX_LENGTH)
        return false;
    *out = reinterpret_cast<unsigned char*>(output->BeginAppend(static_cast<std::int32_t>(total)));
    return *out != nullptr;
}
