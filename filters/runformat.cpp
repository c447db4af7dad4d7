/*
 * Sizes a decoded stream with the same WalkRuns that ExpandRuns uses, so both agree on the length,
 * and writes single runs and the rate line.
 */
#include "filters/runformat.h"

#include "core/report.h"

void ReportRate(std::int64_t appended, std::int32_t inputLength)
{
    // Four bytes coded as 3 give 25; a lone escape byte coded as 3 gives -200.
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

int PutRun(qnbuffer* output, std::uint16_t count, unsigned char value)
{
    unsigned char item[3];
    const std::int32_t size = static_cast<std::int32_t>(WriteRun(item, count, value) - item);
    return size == 0 || output->Append(item, size);
}
