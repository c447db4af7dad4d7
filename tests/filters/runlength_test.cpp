/*
 * Tests the run-length coder CRleFilter and the difference coder CDpcmFilter, along with PutRun,
 * which writes a run for them. DPCM keeps the first byte, then codes the differences between
 * neighbours in the same run format. Byte lists worked out by hand fix that format, and
 * ReferenceEncode serves as a second, simple encoder to compare random inputs with. The fixture
 * catches the compression report in a temporary file, so that tests can check its lines too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/report.h"
#include "core/storage.h"
#include "filters/dpcmfilter.h"
#include "filters/rlefilter.h"
#include "filters/runformat.h"
#include "fixtures.h"

namespace {

// Takes ints so that the tables can list values up to 0xFF without narrowing casts. Zero bytes are
// kept.
std::string Hex(const std::vector<int>& bytes)
{
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// The report lines go to a file that the test reads back.
class RunLength : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports = std::tmpfile();
        ReportSetStream(reports);
    }
    void TearDown() override
    {
        // The stream is switched back before the file is closed, so that no report can go to a
        // closed file.
        ReportSetStream(stdout);
        std::fclose(reports);
        StorageSetLimit(0);
    }
    // A stream must be flushed or repositioned between writing and reading, and again before the
    // next write, hence the rewind at both ends.
    std::string Reports()
    {
        std::fflush(reports);
        std::rewind(reports);
        std::string text;
        for (int c; (c = std::fgetc(reports)) != EOF;) text += static_cast<char>(c);
        std::rewind(reports);
        return text;
    }

    std::FILE* reports = nullptr;
    CRleFilter rle;
    CDpcmFilter dpcm;
};

// The encoders' run-counting machine, written out plainly to check the block-wise one.
std::string ReferenceEncode(const std::string& in, bool differences)
{
    qnbuffer out;
    std::vector<unsigned char> elements;
    std::size_t start = 0;
    if (differences) {
        // The first byte goes through PutRun as well, because a first byte of 100 needs its
        // escape.
        PutRun(&out, 1, static_cast<unsigned char>(in[0]));
        // One byte has no differences, and the code below needs at least one element.
        if (in.size() == 1) return Bytes(out);
        for (std::size_t i = 1; i < in.size(); ++i)
            elements.push_back(static_cast<unsigned char>(in[i] - in[i - 1]));
    } else {
        elements.assign(in.begin(), in.end());
    }
    unsigned char current = elements[start];
    unsigned count = 1;
    for (std::size_t i = start + 1; i < elements.size(); ++i) {
        if (elements[i] == current) {
            if (++count == 250) {
                PutRun(&out, 250, current);
                // `current` stays, so a longer run goes on counting from 0: 251 times 'B' gives 64
                // FA 42 and then a literal 42. If another value follows instead, PutRun gets a
                // count of 0 and writes nothing.
                count = 0;
            }
        } else {
            PutRun(&out, static_cast<std::uint16_t>(count), current);
            current = elements[i];
            count = 1;
        }
    }
    // The last run is still pending when the input ends.
    PutRun(&out, static_cast<std::uint16_t>(count), current);
    return Bytes(out);
}

// Up to three equal bytes stay literal, since an escape takes three bytes itself. The value 100 is
// escaped at any count above 0, because a decoder takes a bare 100 for the start of an escape. The
// count has one byte: 300 is stored as 300 - 256 = 44 = 0x2C, so callers must keep runs to 255 or
// less.
TEST_F(RunLength, PutRunWritesLiteralsOrAnEscape)
{
    struct Case {
        unsigned count;
        int value;
        std::vector<int> out;
    } cases[] = {{0, 0x42, {}},
                 {1, 0x42, {0x42}},
                 {3, 0x42, {0x42, 0x42, 0x42}},
                 {4, 0x42, {0x64, 0x04, 0x42}},
                 {1, 100, {0x64, 0x01, 0x64}},
                 {2, 100, {0x64, 0x02, 0x64}},
                 {250, 0, {0x64, 0xFA, 0x00}},
                 {300, 7, {0x64, 0x2C, 0x07}}};
    for (const Case& c : cases) {
        qnbuffer out;
        EXPECT_EQ(
            PutRun(&out, static_cast<std::uint16_t>(c.count), static_cast<unsigned char>(c.value)),
            1);
        EXPECT_EQ(Bytes(out), Hex(c.out)) << c.count << " x " << c.value;
    }
}

TEST_F(RunLength, WorkedExamples)
{
    // Around 250 the two coders differ by one, as DPCM has one element fewer: 250 equal bytes give
    // 249 zero differences (F9), and 1000 give 999 = 3 * 250 + 249.
    const std::string b250(250, 'B');
    struct Case {
        std::string in;
        std::vector<int> rle, dpcm;
    } cases[] = {
        {"BBBBBC", {0x64, 0x05, 0x42, 0x43}, {0x42, 0x64, 0x04, 0x00, 0x01}},
        {"BBBC", {0x42, 0x42, 0x42, 0x43}, {0x42, 0x00, 0x00, 0x01}},
        {"d", {0x64, 0x01, 0x64}, {0x64, 0x01, 0x64}},
        {"dd", {0x64, 0x02, 0x64}, {0x64, 0x01, 0x64, 0x00}},
        {"klmnop", {0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70}, {0x6B, 0x64, 0x05, 0x01}},
        {"zyx", {0x7A, 0x79, 0x78}, {0x7A, 0xFF, 0xFF}},
        {std::string("\0d", 2), {0x00, 0x64, 0x01, 0x64}, {0x00, 0x64, 0x01, 0x64}},
        {"B", {0x42}, {0x42}},
        {b250, {0x64, 0xFA, 0x42}, {0x42, 0x64, 0xF9, 0x00}},
        {b250 + "B", {0x64, 0xFA, 0x42, 0x42}, {0x42, 0x64, 0xFA, 0x00}},
        {b250 + "BBBB",
         {0x64, 0xFA, 0x42, 0x64, 0x04, 0x42},
         {0x42, 0x64, 0xFA, 0x00, 0x00, 0x00, 0x00}},
        {b250 + b250,
         {0x64, 0xFA, 0x42, 0x64, 0xFA, 0x42},
         {0x42, 0x64, 0xFA, 0x00, 0x64, 0xF9, 0x00}},
        {std::string(1000, 'B'),
         {0x64, 0xFA, 0x42, 0x64, 0xFA, 0x42, 0x64, 0xFA, 0x42, 0x64, 0xFA, 0x42},
         {0x42, 0x64, 0xFA, 0x00, 0x64, 0xFA, 0x00, 0x64, 0xFA, 0x00, 0x64, 0xF9, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.substr(0, 8) + " (" + std::to_string(c.in.size()) + " bytes)");
        EXPECT_EQ(Apply(rle, c.in, 0), Hex(c.rle));
        EXPECT_EQ(Apply(dpcm, c.in, 0), Hex(c.dpcm));
        // The same table is read backwards: each coded form must decode to its input.
        EXPECT_EQ(Apply(rle, Hex(c.rle), 1), c.in);
        EXPECT_EQ(Apply(dpcm, Hex(c.dpcm), 1), c.in);
    }
}

// An escape with count 0 yields nothing but still uses up its value byte: 45 64 00 42 43 gives 45
// 43. For DPCM the skipped value does not touch the running sum, so the next byte is 45 + 43 = 88.
// An escape cut off by the end of the input is dropped without an error. Counts above the
// encoders' 250 are decoded as well.
TEST_F(RunLength, DecodersSkipEmptyEscapesAndStopAtCutOnes)
{
    struct Case {
        std::vector<int> in, rle, dpcm;
    } cases[] = {{{0x64, 0x03, 0x64}, {0x64, 0x64, 0x64}, {0x64, 0xC8, 0x2C}},
                 {{0x45, 0x64, 0x00, 0x42, 0x43}, {0x45, 0x43}, {0x45, 0x88}},
                 {{0x45, 0x64, 0x05}, {0x45}, {0x45}},
                 {{0x45, 0x64}, {0x45}, {0x45}},
                 {{0x64, 0x00, 0x01}, {}, {}},
                 {{0x64, 0xFF, 0x01}, std::vector<int>(255, 1), {}}};
    for (Case& c : cases) {
        // Only the last case matches: 255 differences of 1 add up to the bytes 1 to 255, filled in
        // here rather than listed. The case where both lists are empty stays as it is.
        if (c.dpcm.empty() && !c.rle.empty()) {
            for (int i = 1; i <= 255; ++i) c.dpcm.push_back(i);
        }
        const std::string coded = Hex(c.in);
        const qnbuffer in = Wrap(coded);
        // Decode is called directly to check its return value, which Apply drops. Decoding
        // appends, so both outputs are freed before the next case.
        EXPECT_EQ(rle.Decode(&in), 1);
        EXPECT_EQ(dpcm.Decode(&in), 1);
        EXPECT_EQ(Bytes(*rle.GetOutput()), Hex(c.rle));
        EXPECT_EQ(Bytes(*dpcm.GetOutput()), Hex(c.dpcm));
        rle.GetOutput()->Free();
        dpcm.GetOutput()->Free();
    }
    // A cut escape after a long literal stretch must not cost any of the bytes before it.
    EXPECT_EQ(Apply(rle, std::string(250, 'x') + "\x64\xFA", 1), std::string(250, 'x'));
}

TEST_F(RunLength, ReportLineFollowsEveryEncodingButDpcmOfOneByte)
{
    // The figure is the share saved, (in - out) / in: (6 - 4) / 6 is 33.3 %, and (1 - 3) / 1 is
    // -200 %, as an escaped byte grows.
    Apply(rle, "BBBBBC");   // 6 bytes in, 4 out
    Apply(dpcm, "klmnop");  // 6 in, 4 out
    Apply(rle, "B");        // 1 in, 1 out
    Apply(dpcm, "B");       // no line
    Apply(rle, "d");        // 1 in, 3 out
    Apply(rle, "64FA", 1);  // decoders print nothing
    Apply(dpcm, "64FA", 1);
    EXPECT_EQ(Reports(), "taux de compression : 33.333333 % \n"
                         "taux de compression : 33.333333 % \n"
                         "taux de compression : 0.000000 % \n"
                         "taux de compression : -200.000000 % \n");
}

// Long inputs go through the encoders' block path; the plain machine must agree with it.
TEST_F(RunLength, EncodersAgreeWithThePlainMachineAndRoundTrip)
{
    std::mt19937 random(19);
    for (int round = 0; round < 40; ++round) {
        // At least one byte, as ReferenceEncode requires.
        const std::size_t size = 1 + random() % 20000;
        // Odd rounds have runs up to 600, well past the 250 where a run is split; even rounds stay
        // at 5 or less, around the step from literals to an escape.
        const std::string in = RandomBytes(random, size, round % 2 ? 600 : 5);
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string rleCoded = Apply(rle, in, 0);
        const std::string dpcmCoded = Apply(dpcm, in, 0);
        ASSERT_EQ(rleCoded, ReferenceEncode(in, false));
        ASSERT_EQ(dpcmCoded, ReferenceEncode(in, true));
        ASSERT_EQ(Apply(rle, rleCoded, 1), in);
        ASSERT_EQ(Apply(dpcm, dpcmCoded, 1), in);
    }
}

TEST_F(RunLength, OutputThatCannotGrowFailsTheCall)
{
    std::mt19937 random(23);
    // Runs of at most 2 leave hardly anything to compress, so the output outgrows a single block.
    const std::string in = RandomBytes(random, 100000, 2);
    StorageSetLimit(qnbuffer::kBlockSize);
    const qnbuffer input = Wrap(in);
    EXPECT_EQ(rle.Encode(&input), 0);
    EXPECT_EQ(dpcm.Encode(&input), 0);
    // Nine bytes that decode to 3 * 255 = 765, more than the 512 allowed below.
    const qnbuffer expanding = Wrap("\x64\xFF\x01\x64\xFF\x01\x64\xFF\x01");
    StorageSetLimit(512);
    EXPECT_EQ(rle.Decode(&expanding), 0);
    EXPECT_EQ(dpcm.Decode(&expanding), 0);
    // A failed encoding prints no report line either.
    EXPECT_EQ(Reports(), "");
}

}  // namespace
