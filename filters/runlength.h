// Helpers of the two run-length codecs.
#pragma once

#include <cstdint>

#include "core/qnbuffer.h"

// Prints the report line for an encoding that appended `appended` bytes for `inputLength`.
void ReportRate(std::int64_t appended, std::int32_t inputLength);

// The number of bytes that decoding the run-coded stream `in` gives.
std::int64_t ExpandedLength(const unsigned char* in, std::int32_t n);

// Makes room in `output` for the decoded stream: true with *out null when it decodes to
// nothing, true with *out set (to be ended with EndAppend) when there is room, false when
// the output cannot hold it.
bool BeginExpansion(qnbuffer* output, const unsigned char* in, std::int32_t n,
                    unsigned char** out);
