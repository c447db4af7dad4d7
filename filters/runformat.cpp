#include "filters/runformat.h"

int PutRun(qnbuffer* output, std::uint16_t count, unsigned char value)
{
    unsigned char item[3];
    const std::int32_t size = static_cast<std::int32_t>(WriteRun(item, count, value) - item);
    return size == 0 || output->Append(item, size);
}
