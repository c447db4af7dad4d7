#include "filters/hexafilter.h"

#include <cstdint>

namespace {

constexpr unsigned char NOT_A_DIGIT = 0xFF;

struct DigitTable {
    unsigned char value[256];
    constexpr DigitTable() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = NOT_A_DIGIT;
        for (int d = 0; d < 10; ++d)
            value['0' + d] = static_cast<unsigned char>(d);
        for (int d = 0; d < 6; ++d) {
            value['A' + d] = static_cast<unsigned char>(10 + d);
            value['a' + d] = static_cast<unsigned char>(10 + d);
        }
    }
};

constexpr DigitTable DIGITS;

bool IsSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The "%02X" conversion of the text made of `a`, `b` and a terminating zero byte. False when
// it reads no number.
bool ConvertPair(unsigned char a, unsigned char b, unsigned char* byte)
{
    const unsigned char text[3] = {a, b, 0};
    int at = 0;
    while (IsSpace(text[at]))
        ++at;
    int width = 2;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
        --width;
    }
    // "0x" would open a prefix that needs a digit behind it, and the width is used up.
    if (width == 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
        return false;
    unsigned value = 0;
    int digits = 0;
    while (digits < width && DIGITS.value[text[at]] != NOT_A_DIGIT) {
        value = value * 16 + DIGITS.value[text[at]];
        ++at;
        ++digits;
    }
    if (digits == 0)
        return false;
    *byte = static_cast<unsigned char>(negative ? 0u - value : value);
    return true;
}

} // namespace

void HexEncode(const unsigned char* in, std::int32_t n, unsigned char* out)
{
    for (std::int32_t i = 0; i < n; ++i) {
        const unsigned high = in[i] >> 4;
        const unsigned low = in[i] & 15u;
        out[2 * i] = static_cast<unsigned char>(high + (high > 9 ? 'A' - 10 : '0'));
        out[2 * i + 1] = static_cast<unsigned char>(low + (low > 9 ? 'A' - 10 : '0'));
    }
}

std::int32_t HexDecode(const unsigned char* in, std::int32_t pairs, unsigned char* out)
{
    std::int32_t written = 0;
    constexpr std::int32_t BLOCK = 32;
    std::int32_t k = 0;
    // Blocks of pairs that are all two digits, as Encode writes them, go without tests; the
    // digit values are worked out without a table so that the block compiles to vector code.
    for (; k + BLOCK <= pairs; k += BLOCK) {
        const unsigned char* pair = in + 2 * k;
        unsigned valid = 1;
        for (std::int32_t j = 0; j < BLOCK; ++j) {
            const unsigned char high = pair[2 * j];
            const unsigned char low = pair[2 * j + 1];
            const unsigned char highDigit = static_cast<unsigned char>(high - '0');
            const unsigned char lowDigit = static_cast<unsigned char>(low - '0');
            const unsigned char highLetter = static_cast<unsigned char>((high | 0x20) - 'a');
            const unsigned char lowLetter = static_cast<unsigned char>((low | 0x20) - 'a');
            valid &= static_cast<unsigned>((highDigit < 10) | (highLetter < 6)) &
                     static_cast<unsigned>((lowDigit < 10) | (lowLetter < 6));
            const unsigned char highValue = highDigit < 10 ? highDigit : highLetter + 10;
            const unsigned char lowValue = lowDigit < 10 ? lowDigit : lowLetter + 10;
            out[written + j] = static_cast<unsigned char>((highValue << 4) | (lowValue & 15));
        }
        if (valid) {
            written += BLOCK;
            continue;
        }
        for (std::int32_t j = 0; j < BLOCK; ++j) {
            if (ConvertPair(pair[2 * j], pair[2 * j + 1], out + written))
                ++written;
        }
    }
    for (; k < pairs; ++k) {
        if (ConvertPair(in[2 * k], in[2 * k + 1], out + written))
            ++written;
    }
    return written;
}

CHexaFilter::CHexaFilter()
{
    SetName("HEXA");
}

int CHexaFilter::Encode(const qnbuffer* buffer)
{
    if (buffer == GetOutput()) {
        const qnbuffer copy(*buffer);
        return Encode(&copy);
    }
    const unsigned char* in = InputBytes(buffer);
    if (!in)
        return 0;
    const std::int32_t n = buffer->GetLength();
    if (n > qnbuffer::MAX_LENGTH / 2)
        return 0;
    unsigned char* out = reinterpret_cast<unsigned char*>(GetOutput()->BeginAppend(2 * n));
    if (!out)
        return 0;
    HexEncode(in, n, out);
    GetOutput()->EndAppend(2 * n);
    return 1;
}

int CHexaFilter::Decode(const qnbuffer* buffer)
{
    if (buffer == GetOutput()) {
        const qnbuffer copy(*buffer);
        return Decode(&copy);
    }
    const unsigned char* in = InputBytes(buffer);
    if (!in)
        return 0;
    const std::int32_t pairs = buffer->GetLength() / 2;
    if (pairs == 0)
        return 1;
    unsigned char* out = reinterpret_cast<unsigned char*>(GetOutput()->BeginAppend(pairs));
    if (!out)
        return 0;
    const std::int32_t written = HexDecode(in, pairs, out);
    GetOutput()->EndAppend(written);
    return 1;
}
