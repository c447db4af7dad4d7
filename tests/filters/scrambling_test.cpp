/*
 * Checks the byte-scrambling filters for reversal, XOR and bit rotation, and what the filters do
 * with an empty input. Text goes through the fixture helper Apply, where direction 0 encodes and 1
 * decodes, and the result is compared with a hand-worked string or a slow reference model. A
 * filter appends to its own output buffer, so what that buffer already holds is part of the
 * behaviour tested. Random inputs come from fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "filters/cleanfilter.h"
#include "filters/dpcmfilter.h"
#include "filters/hexafilter.h"
#include "filters/reversefilter.h"
#include "filters/rlefilter.h"
#include "filters/shiftfilter.h"
#include "filters/xorfilter.h"
#include "fixtures.h"

namespace {

// Rotation of the bit string (byte 0 first, bit 7 first) by `by` places towards its end,
// bit by bit, to check the word-wise rotation against.
std::string RotateBits(const std::string& in, int by)
{
    // An empty string gives 0 bits, so the loop body with its modulo by bits is never entered.
    const int bits = static_cast<int>(in.size()) * 8;
    std::string out(in.size(), '\0');
    for (int i = 0; i < bits; ++i) {
        const int bit = (static_cast<unsigned char>(in[i / 8]) >> (7 - i % 8)) & 1;
        // C++ keeps the sign of the dividend in %, so bits is added before the second %. For one
        // byte and by = -3, bit 0 gives -3, then 5, and lands at place 5.
        const int to = ((i + by) % bits + bits) % bits;
        // Each source bit has a target of its own, so OR into the zero-filled string is enough.
        out[to / 8] = static_cast<char>(out[to / 8] | bit << (7 - to % 8));
    }
    return out;
}

TEST(Scrambling, ReverseTurnsTheBytesAroundBothWays)
{
    CReverseFilter reverse;
    EXPECT_STREQ(reverse.GetName(), "REVERSE");
    EXPECT_EQ(Apply(reverse, "abc", 0), "cba");
    EXPECT_EQ(Apply(reverse, "abc", 1), "cba");
    EXPECT_EQ(Apply(reverse, "x"), "x");
    // The explicit lengths keep the zero byte: without them the string would end at it.
    EXPECT_EQ(Apply(reverse, std::string("a\0b", 3)), std::string("b\0a", 3));
    std::mt19937 random(3);
    for (std::size_t size : {7u, 8u, 9u, 31u, 1000u}) {
        std::string in = RandomBytes(random, size, 3);
        std::string expected(in.rbegin(), in.rend());
        EXPECT_EQ(Apply(reverse, in), expected) << size;
    }
}

TEST(Scrambling, TransformsAppendBehindWhatTheOutputHolds)
{
    CReverseFilter reverse;
    const qnbuffer in = Wrap("abc");
    // Encode does not clear the output, so the second call makes six bytes out of three.
    reverse.Encode(&in);
    reverse.Encode(&in);
    EXPECT_EQ(Bytes(*reverse.GetOutput()), "cbacba");
    // Its own output as input: it reads what the output held before the call.
    reverse.Encode(reverse.GetOutput());
    EXPECT_EQ(Bytes(*reverse.GetOutput()), "cbacbaabcabc");
}

TEST(Scrambling, XorRoundTripsForEveryKey)
{
    std::mt19937 random(5);
    const std::string in = RandomBytes(random, 300, 4);
    for (int key = 0; key < 256; ++key) {
        CXorFilter encoder(key);
        // 0x300 is a multiple of 256, so both keys share their low byte, the only part that may
        // count.
        CXorFilter sameLowBits(key + 0x300);
        const std::string coded = Apply(encoder, in, 0);
        ASSERT_EQ(coded.size(), in.size());
        EXPECT_EQ(Apply(sameLowBits, in, 0), coded);
        EXPECT_EQ(Apply(encoder, coded, 1), in) << key;
    }
    CXorFilter xorA5(0xA5);
    // The literal is split because the a would otherwise be read as a further hex digit of the
    // escape. 0xA5 ^ 0xA5 is 0 and 0x61 ^ 0xA5 is 0xC4.
    EXPECT_EQ(Apply(xorA5, "\xA5"
                           "a"),
              std::string("\0\xC4", 2));
}

// For every remainder, one bit shows the direction: Encode moves bit 0 of the last byte to
// bit 8 - r of byte 0, Decode moves bit 7 of byte 0 to bit r - 1 of the last byte.
TEST(Scrambling, ShiftRotatesTheWholeBitStringTheRightWay)
{
    for (int r = 1; r <= 7; ++r) {
        for (std::size_t n : {1u, 2u, 9u, 20u}) {
            SCOPED_TRACE("r=" + std::to_string(r) + " n=" + std::to_string(n));
            CShiftFilter shift(r + 16);  // a count of 8 or more moves no whole bytes
            // With r = 3 the lone 0x01 comes round to the front as 0x20, bit 5 of byte 0.
            std::string lastBit(n, '\0');
            lastBit[n - 1] = 1;
            std::string expected(n, '\0');
            expected[0] = static_cast<char>(expected[0] | 1 << (8 - r));
            EXPECT_EQ(Apply(shift, lastBit, 0), expected);

            std::string firstBit(n, '\0');
            // The way back for r = 3: 0x80 leaves at the front and arrives as 0x04 in the last
            // byte.
            firstBit[0] = static_cast<char>(0x80);
            expected.assign(n, '\0');
            expected[n - 1] = static_cast<char>(expected[n - 1] | 1 << (r - 1));
            EXPECT_EQ(Apply(shift, firstBit, 1), expected);
        }
    }
}

TEST(Scrambling, ShiftMatchesTheBitStringRotationAndRoundTripsForEveryCount)
{
    std::mt19937 random(11);
    for (std::size_t n : {1u, 2u, 7u, 8u, 9u, 16u, 17u, 100u}) {
        const std::string in = RandomBytes(random, n, 3);
        for (int count = -17; count <= 17; ++count) {
            SCOPED_TRACE("count=" + std::to_string(count) + " n=" + std::to_string(n));
            CShiftFilter shift(count);
            const qnbuffer input = Wrap(in);
            const std::string coded = Apply(shift, in, 0);
            // The remainder keeps its sign: -17 % 8 is -1, one place towards the front, while 8
            // and 16 give 0 and leave the text as it was.
            EXPECT_EQ(coded, RotateBits(in, count % 8));  // negative: towards the front
            EXPECT_EQ(Apply(shift, coded, 1), in);
            EXPECT_EQ(Bytes(input), in);
        }
    }
}

TEST(Scrambling, EveryFilterRefusesAnInputWithoutBytes)
{
    std::vector<std::unique_ptr<CFilter>> filters;
    filters.push_back(std::make_unique<CReverseFilter>());
    filters.push_back(std::make_unique<CXorFilter>(7));
    filters.push_back(std::make_unique<CShiftFilter>(3));
    filters.push_back(std::make_unique<CHexaFilter>());
    filters.push_back(std::make_unique<CCleanFilter>());
    filters.push_back(std::make_unique<CRleFilter>());
    filters.push_back(std::make_unique<CDpcmFilter>());
    // Two kinds of empty input: a buffer that was never given memory, and one over real memory
    // with length 0.
    const qnbuffer none;
    const char memory[] = "x";
    const qnbuffer wrappedNothing(memory, 0);
    for (auto& filter : filters) {
        SCOPED_TRACE(filter->GetName());
        // Bytes already in the output would reveal a filter that clears or extends it before
        // refusing.
        filter->GetOutput()->Append("kept", 4);
        for (const qnbuffer* in : {&none, &wrappedNothing}) {
            EXPECT_EQ(filter->Encode(in), 0);
            EXPECT_EQ(filter->Decode(in), 0);
        }
        EXPECT_EQ(Bytes(*filter->GetOutput()), "kept");
    }
}

}  // namespace
