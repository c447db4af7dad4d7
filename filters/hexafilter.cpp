/*
 * Turns bytes into upper-case hexadecimal digits and reads such pairs back, through plain loops
 * that CHexaFilter hands to CFilter::Transform and the streaming chain calls directly. HexDecode
 * first tries a block of sixteen pairs with DecodeDigits and, when a character in it is no digit,
 * redoes that block pair by pair with ConvertPair. HexDecodeDigits stops at such a block instead
 * and leaves it to its caller.
 */
#include "filters/hexafilter.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Above the largest digit value, 15, so it cannot be mistaken for one.
constexpr unsigned char kNotADigit = 0xFF;

struct DigitTable {
    unsigned char value[256];
    constexpr DigitTable() : value()
    {
        for (int c = 0; c < 256; ++c) value[c] = kNotADigit;
        for (int d = 0; d < 10; ++d) value['0' + d] = static_cast<unsigned char>(d);
        for (int d = 0; d < 6; ++d) {
            value['A' + d] = static_cast<unsigned char>(10 + d);
            value['a' + d] = static_cast<unsigned char>(10 + d);
        }
    }
};

constexpr DigitTable kDigits;

bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The "%02X" conversion of the text made of `a`, `b` and a terminating zero byte. False when
// it reads no number.
bool ConvertPair(unsigned char a, unsigned char b, unsigned char* byte)
{
    // The zero byte is neither space, sign nor digit, so it stops every scan below inside the
    // array.
    const unsigned char text[3] = {a, b, 0};
    int at = 0;
    while (IsSpace(text[at])) ++at;
    int width = 2;
    bool negative = false;
    // A sign uses up one of the two characters: "-5" leaves one digit and gives 0 - 5, which is
    // 251 modulo 256.
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
        --width;
    }
    // "0x" would open a prefix that needs a digit behind it, and the width is used up.
    if (width == 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) return false;
    unsigned value = 0;
    int digits = 0;
    while (digits < width && kDigits.value[text[at]] != kNotADigit) {
        value = value * 16 + kDigits.value[text[at]];
        ++at;
        ++digits;
    }
    // `byte` stays unwritten, so the caller can use the same slot for the next pair.
    if (digits == 0) return false;
    *byte = static_cast<unsigned char>(negative ? 0u - value : value);
    return true;
}

constexpr std::int32_t kDigitBlock = 16;

}  // namespace

void HexEncode(const unsigned char* in, std::int32_t n, unsigned char* out)
{
    for (std::int32_t i = 0; i < n; ++i) {
        const unsigned high = in[i] >> 4;
        const unsigned low = in[i] & 15u;
        // 0xB7 gives 'A' - 10 + 11 = 'B', then '0' + 7 = '7'.
        out[2 * i] = static_cast<unsigned char>(high + (high > 9 ? 'A' - 10 : '0'));
        out[2 * i + 1] = static_cast<unsigned char>(low + (low > 9 ? 'A' - 10 : '0'));
    }
}

namespace {

// Decodes kDigitBlock pairs that are all two digits, as Encode writes them, without a test of its
// own for each; false (with `out` written, but meaning nothing) when any is not.
bool DecodeDigits(const unsigned char* pair, unsigned char* out)
{
#if defined(__SSE2__)
    // Sixteen pairs at once: every character's value and whether it is a digit, then the high
    // and low halves of each pair joined in its 16-bit lane and packed into bytes.
    static_assert(kDigitBlock == 16);
    auto values = [](__m128i c, __m128i& invalid) {
        const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
        // An unsigned "at most 9" test: the subtraction wraps, so '/' becomes 255 and fails along
        // with everything above '9'.
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
        // Setting bit 0x20 folds upper case onto lower: 'B' becomes 'b', letter 1, value 11. No
        // character passes both tests, so the two masked values can be merged with an OR.
        const __m128i letter =
            _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
        const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
        invalid = _mm_or_si128(
            invalid, _mm_cmpeq_epi8(_mm_or_si128(isDigit, isLetter), _mm_setzero_si128()));
        return _mm_or_si128(_mm_and_si128(isDigit, digit),
                            _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    };
    __m128i invalid = _mm_setzero_si128();
    const __m128i first = values(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pair)), invalid);
    const __m128i second =
        values(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pair + 16)), invalid);
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    // The first character of a pair is the low byte of its lane: "3F" loads as 0x0F03 and joins to
    // 0x3F.
    auto join = [&](__m128i v) {
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, lowByte), 4), _mm_srli_epi16(v, 8));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(join(first), join(second)));
    return _mm_movemask_epi8(invalid) == 0;
#else
    // Without a table, so that the loop compiles to vector code.
    unsigned valid = 1;
    for (std::int32_t j = 0; j < kDigitBlock; ++j) {
        const unsigned char high = pair[2 * j];
        const unsigned char low = pair[2 * j + 1];
        const unsigned char highDigit = static_cast<unsigned char>(high - '0');
        const unsigned char lowDigit = static_cast<unsigned char>(low - '0');
        const unsigned char highLetter = static_cast<unsigned char>((high | 0x20) - 'a');
        const unsigned char lowLetter = static_cast<unsigned char>((low | 0x20) - 'a');
        // Bitwise operators keep the loop free of branches; one bad character clears `valid` for
        // the whole block.
        valid &= static_cast<unsigned>((highDigit < 10) | (highLetter < 6)) &
                 static_cast<unsigned>((lowDigit < 10) | (lowLetter < 6));
        const unsigned char highValue = highDigit < 10 ? highDigit : highLetter + 10;
        const unsigned char lowValue = lowDigit < 10 ? lowDigit : lowLetter + 10;
        out[j] = static_cast<unsigned char>((highValue << 4) | (lowValue & 15));
    }
    return valid != 0;
#endif
}

}  // namespace

std::int32_t HexDecode(const unsigned char* in, std::int32_t pairs, unsigned char* out)
{
    std::int32_t written = 0;
    std::int32_t k = 0;
    for (; k + kDigitBlock <= pairs; k += kDigitBlock) {
        const unsigned char* pair = in + 2 * k;
        // `written` never exceeds `k`, so the sixteen bytes stored here, even on failure, stay
        // within `pairs` bytes of output.
        if (DecodeDigits(pair, out + written)) {
            written += kDigitBlock;
            continue;
        }
        // `written` has not moved, so this overwrites what the failed attempt stored. One
        // unreadable pair makes the block give 15 bytes, and the next block follows them without a
        // gap.
        for (std::int32_t j = 0; j < kDigitBlock; ++j) {
            if (ConvertPair(pair[2 * j], pair[2 * j + 1], out + written)) ++written;
        }
    }
    for (; k < pairs; ++k) {
        if (ConvertPair(in[2 * k], in[2 * k + 1], out + written)) ++written;
    }
    return written;
}

std::int32_t HexDecodeDigits(const unsigned char* in, std::int32_t pairs, unsigned char* out)
{
    // No pair is dropped here, so one index serves both sides. With 37 pairs of digits it returns
    // 32, and the last 5 are the caller's.
    std::int32_t k = 0;
    while (k + kDigitBlock <= pairs && DecodeDigits(in + 2 * k, out + k)) k += kDigitBlock;
    return k;
}

CHexaFilter::CHexaFilter() { SetName("HEXA"); }

int CHexaFilter::Encode(const qnbuffer* buffer)
{
    // The room is computed in 64 bits because doubling a large `n` could overflow 32; Transform
    // checks it against the limit before the second lambda runs.
    return Transform(
        buffer, [](const unsigned char*, std::int32_t n) { return 2 * std::int64_t{n}; },
        [](const unsigned char* in, std::int32_t n, unsigned char* out) {
            HexEncode(in, n, out);
            return 2 * n;
        });
}

int CHexaFilter::Decode(const qnbuffer* buffer)
{
    // Half the length is an upper bound: HexDecode returns the bytes really written, and only
    // those are kept. For one character the room is 0, so it is not called.
    return Transform(
        buffer, [](const unsigned char*, std::int32_t n) { return std::int64_t{n / 2}; },
        [](const unsigned char* in, std::int32_t n, unsigned char* out) {
            return HexDecode(in, n / 2, out);
        });
}
