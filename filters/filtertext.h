// FilterText: the Compress and Uncompress commands without their window.
//
// Compress (direction 0) runs REVERSE, SHIFT, XOR, DPCM and HEXA forwards and gives one line of
// upper-case hexadecimal digits; Uncompress (any other direction) keeps only the ASCII letters
// and digits and undoes the same stages from the last to the first.
#pragma once

#include <cstdint>

#include "core/qnbuffer.h"

// Fixed forever: a text is restored only by the values that compressed it.
constexpr int CHAIN_SHIFT_COUNT = 3;
constexpr int CHAIN_XOR_BYTE = 0xA5;

// Runs the chain over `length` bytes at `bytes` (read in place, never written) and replaces
// `result` with the whole outcome: 1 then, with `result` empty when the chain gives nothing
// (an empty text, or one with no letter or digit to uncompress). 0, with `result` empty, when
// the arguments are bad (negative length, null bytes) or the chain could not carry the whole
// result (it outgrew the buffer's limit of qnbuffer::kMaxLength bytes, or memory ran out);
// a truncated result is never returned.
int FilterText(const char* bytes, std::int32_t length, int direction, qnbuffer& result);
