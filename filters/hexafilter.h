// "HEXA": Encode writes every byte as two upper-case hexadecimal digits, the high half first;
// Decode reads them back, one byte per pair of characters.
//
// Decode follows the rules of a "%02X" conversion of each pair on its own: digits of either
// case; a digit followed by a non-digit gives that digit; a leading white-space character or
// sign (+, -) before one digit is accepted, a minus negating it modulo 256. A pair from which
// no number can be read (such as "0x", "G6" or "zz") appends nothing. A last odd character is
// ignored; a one-character input gives 1 and appends nothing.
#pragma once

#include <cstdint>

#include "filters/filter.h"

class CHexaFilter : public CFilter {
public:
    CHexaFilter();
    // 0, appending nothing, for an input without bytes or an output that cannot grow.
    int Encode(const qnbuffer* buffer) override;
    int Decode(const qnbuffer* buffer) override;
};

// The loops of the two transforms, for the filter and the streaming chain. HexEncode writes
// 2 × n digits; HexDecode reads `pairs` pairs and returns how many bytes it wrote.
void HexEncode(const unsigned char* in, std::int32_t n, unsigned char* out);
std::int32_t HexDecode(const unsigned char* in, std::int32_t pairs, unsigned char* out);
// HexDecode of the leading pairs as long as they come in whole blocks of two digits each,
// as Encode writes them: returns how many pairs it decoded (as many bytes).
std::int32_t HexDecodeDigits(const unsigned char* in, std::int32_t pairs, unsigned char* out);
