// The streaming chains against FilterText: the same bytes and the same report line, whatever
// the tiles, the pieces and the pushes cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/report.h"
#include "filters/filtertext.h"
#include "filters/reversefilter.h"
#include "filters/runformat.h"
#include "filters/shiftfilter.h"
#include "filters/stream.h"
#include "filters/xorfilter.h"
#include "fixtures.h"

namespace {

class StringSink : public StreamSink {
public:
    explicit StringSink(std::size_t longest) : longest(longest) {}
    bool Write(const unsigned char* bytes, std::size_t count) override
    {
        EXPECT_GT(count, 0u);
        EXPECT_LE(count, longest);
        got.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    }
    std::string got;
    std::size_t longest;
};

struct Cut {
    std::size_t tile;
    std::size_t piece;
    std::size_t push;  // bytes per Push
};

// Tiles and pushes of one byte up to more than a qnbuffer block; pieces as small as allowed.
const Cut kCuts[] = {{1, 2, 1},          {2, 3, 5},
                     {3, 256, 7},        {7, 257, 64},
                     {16, 4096, 100000}, {17, 65536, 65536},
                     {4096, 64, 3},      {CompressStream::kTile, CompressStream::kPiece, 1 << 20}};

std::string Chain(const std::string& text, int direction)
{
    qnbuffer result;
    EXPECT_EQ(FilterText(text.data(), static_cast<std::int32_t>(text.size()), direction, result),
              1);
    return Bytes(result);
}

// Report lines written while `run` runs.
template <class Run>
std::string Reported(Run run)
{
    std::FILE* file = std::tmpfile();
    ReportSetStream(file);
    run();
    ReportSetStream(nullptr);
    std::string lines(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    const std::size_t got = std::fread(lines.data(), 1, lines.size(), file);
    lines.resize(got);
    std::fclose(file);
    return lines;
}

std::string Compress(const std::string& text, const Cut& cut)
{
    StringSink sink(cut.piece);
    CompressStream stream(static_cast<std::int64_t>(text.size()),
                          static_cast<unsigned char>(text[0]), &sink, cut.tile, cut.piece);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t k = std::min(cut.push, end);
        end -= k;
        EXPECT_TRUE(stream.Push(bytes + end, k));
    }
    EXPECT_TRUE(stream.Finish());
    EXPECT_FALSE(stream.TooLarge());
    EXPECT_EQ(stream.RunCodedLength() * 2, static_cast<std::int64_t>(sink.got.size()));
    stream.Report();
    return sink.got;
}

// The same, with HEXA apart: the stream gives the run-coded bytes, a DigitStream the digits.
std::string CompressRunCoded(const std::string& text, const Cut& cut)
{
    StringSink coded(3 * std::max<std::size_t>(cut.tile, 1) + 3);
    CompressStream stream(static_cast<std::int64_t>(text.size()),
                          static_cast<unsigned char>(text[0]), &coded, cut.tile, cut.piece,
                          CompressStream::Gives::kRunCoded);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t end = text.size(); end > 0;) {
        const std::size_t k = std::min(cut.push, end);
        end -= k;
        EXPECT_TRUE(stream.Push(bytes + end, k));
    }
    EXPECT_TRUE(stream.Finish());
    EXPECT_EQ(stream.RunCodedLength(), static_cast<std::int64_t>(coded.got.size()));
    StringSink sink(cut.piece);
    DigitStream digits(&sink, cut.piece);
    EXPECT_TRUE(
        digits.Push(reinterpret_cast<const unsigned char*>(coded.got.data()), coded.got.size()));
    EXPECT_TRUE(digits.Finish());
    return sink.got;
}

std::string Uncompress(const std::string& text, const Cut& cut)
{
    StringSink sink(std::max<std::size_t>(cut.piece, 256));
    UncompressStream stream(&sink, cut.tile, cut.piece);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size(); at += cut.push)
        EXPECT_TRUE(stream.Push(bytes + at, std::min(cut.push, text.size() - at)));
    EXPECT_TRUE(stream.Finish());
    EXPECT_EQ(stream.RestoredLength(), static_cast<std::int64_t>(sink.got.size()));
    return std::string(sink.got.rbegin(), sink.got.rend());
}

class StringSource : public StreamSource {
public:
    explicit StringSource(const std::string& text) : text(text) {}
    bool Read(std::int64_t offset, unsigned char* to, std::size_t count) override
    {
        EXPECT_LE(static_cast<std::size_t>(offset) + count, text.size());
        text.copy(reinterpret_cast<char*>(to), count, static_cast<std::size_t>(offset));
        return true;
    }
    const std::string& text;
};

// UncompressInOrder, which restores pieces of `piece` characters from the last to the first.
std::string UncompressInOrder(const std::string& text, std::size_t piece)
{
    StringSource source(text);
    StringSink sink(UncompressStream::kPiece);
    bool tooLarge = true;
    EXPECT_TRUE(
        UncompressInOrder(source, static_cast<std::int64_t>(text.size()), sink, &tooLarge, piece));
    EXPECT_FALSE(tooLarge);
    return sink.got;
}

// Equal strings, or where they part: whole texts are too long to print.
testing::AssertionResult Same(const std::string& got, const std::string& expected)
{
    if (got == expected) return testing::AssertionSuccess();
    const auto parted = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    return testing::AssertionFailure() << "got " << got.size() << " bytes for " << expected.size()
                                       << ", first apart at " << (parted.first - got.begin());
}

// Compress and Uncompress of `text` give what the chain gives, report line included, and the
// counting streams (no sink) count what the others give.
void CheckBothWays(const std::string& text)
{
    std::string expected;
    const std::string expectedReport = Reported([&] { expected = Chain(text, 0); });
    for (const Cut& cut : kCuts) {
        SCOPED_TRACE(testing::Message()
                     << "tile " << cut.tile << ", piece " << cut.piece << ", push " << cut.push);
        std::string compressed;
        EXPECT_EQ(Reported([&] { compressed = Compress(text, cut); }), expectedReport);
        ASSERT_TRUE(Same(compressed, expected));
        ASSERT_TRUE(Same(CompressRunCoded(text, cut), expected));
        ASSERT_TRUE(Same(Uncompress(compressed, cut), text));
        ASSERT_TRUE(Same(UncompressInOrder(compressed, cut.push), text));
    }
    CompressStream counter(static_cast<std::int64_t>(text.size()),
                           static_cast<unsigned char>(text[0]), nullptr);
    EXPECT_TRUE(counter.Push(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    EXPECT_TRUE(counter.Finish());
    EXPECT_EQ(2 * counter.RunCodedLength(), static_cast<std::int64_t>(expected.size()));
    UncompressStream restored(nullptr);
    EXPECT_TRUE(
        restored.Push(reinterpret_cast<const unsigned char*>(expected.data()), expected.size()));
    EXPECT_TRUE(restored.Finish());
    EXPECT_EQ(restored.RestoredLength(), static_cast<std::int64_t>(text.size()));
}

// Uncompress of any text, compressed or not, gives what the chain gives.
void CheckUncompress(const std::string& text)
{
    const std::string expected = Chain(text, 1);
    for (const Cut& cut : kCuts) {
        SCOPED_TRACE(testing::Message()
                     << "tile " << cut.tile << ", piece " << cut.piece << ", push " << cut.push);
        ASSERT_TRUE(Same(Uncompress(text, cut), expected));
        ASSERT_TRUE(Same(UncompressInOrder(text, cut.push), expected));
    }
}

// The text whose bytes reach DPCM as `elements`: REVERSE, SHIFT and XOR undone.
std::string TextReaching(const std::string& elements)
{
    CXorFilter xorFilter(CHAIN_XOR_BYTE);
    CShiftFilter shift(CHAIN_SHIFT_COUNT);
    CReverseFilter reverse;
    return Apply(reverse, Apply(shift, Apply(xorFilter, elements, 1), 1), 1);
}

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override { ReportSetStream(nullptr); }
    void TearDown() override
    {
        ReportSetStream(stdout);
        CompressStream::AllowAvx2(true);
    }
};

TEST_F(StreamTest, CompressAndUncompressAsTheChainAcrossTilesAndBlocks)
{
    std::mt19937 random(11);
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8}, std::size_t{9},
          std::size_t{17}, std::size_t{65535}, std::size_t{65536}, std::size_t{65537},
          std::size_t{3 * 65536 + 5}}) {
        SCOPED_TRACE(size);
        CheckBothWays(RandomBytes(random, size, 600));
    }
    CheckBothWays("a");
    CheckBothWays("Hello, world!\n");
}

// The loops for processors without AVX2, which this one would not run otherwise.
TEST_F(StreamTest, CompressWithoutAvx2AsTheChain)
{
    CompressStream::AllowAvx2(false);
    std::mt19937 random(12);
    CheckBothWays(RandomBytes(random, 3 * 65536 + 5, 600));
    std::string runs(1, 'x');
    for (const unsigned length : {1u, 4u, unsigned{RUN_MAX}, unsigned{RUN_MAX} + 1})
        runs += std::string(length, static_cast<char>(RUN_ESCAPE)) + std::string(length, 'y');
    CheckBothWays(TextReaching(runs));
}

// Runs of DPCM elements around the longest run and the escape byte, of the escape itself and
// its neighbours, which the chain codes in every form the run format has.
TEST_F(StreamTest, RunsOfEveryLengthAroundTheRunLimits)
{
    const unsigned lengths[] = {1,           2,           3,           4,
                                5,           RUN_MAX - 1, RUN_MAX,     RUN_MAX + 1,
                                RUN_MAX + 3, RUN_MAX + 4, 2 * RUN_MAX, 2 * RUN_MAX + 1};
    const unsigned steps[] = {0, 1, RUN_ESCAPE - 1, RUN_ESCAPE, RUN_ESCAPE + 1, 255};
    for (const unsigned length : lengths) {
        for (const unsigned step : steps) {
            SCOPED_TRACE(testing::Message() << length << " elements of " << step);
            std::string elements(1, 'x');
            for (unsigned i = 0; i < length; ++i)
                elements += static_cast<char>(elements.back() + step);
            CheckBothWays(TextReaching(elements));
            CheckBothWays(TextReaching(std::string(length, static_cast<char>(step))));
        }
    }
}

// Runs of two and three DPCM elements are written as they are, four and more as an escape,
// and the escape byte always escaped: each run, of 7s or of escape bytes, at every place of
// the 32 elements compress takes at once, and two runs apart, after blocks of literals and
// before them (compress stores a stretch of such blocks whole, and leaves it at a run).
TEST_F(StreamTest, ShortRunsAtEveryPlaceOfABlock)
{
    for (const unsigned value : {7u, unsigned{RUN_ESCAPE}}) {
        for (const unsigned length : {1u, 2u, 3u, 4u, 5u}) {
            for (unsigned start = 0; start < 134; ++start) {
                SCOPED_TRACE(testing::Message()
                             << length << " elements of " << value << " at " << start);
                std::string elements(1, 'x');
                for (unsigned i = 0; i < 240; ++i) {
                    const bool inRun = (i >= start && i < start + length) ||
                                       (i >= start + 33 && i < start + 33 + length);
                    const unsigned step = inRun ? value : 11 + i % 64;  // never RUN_ESCAPE
                    elements += static_cast<char>(elements.back() + step);
                }
                CheckBothWays(TextReaching(elements));
            }
        }
    }
}

// An escape byte alone right after a run, or one element after it: the run is written
// before it whatever its length, at every place of a block.
TEST_F(StreamTest, AnEscapeByteAfterARunAtEveryPlaceOfABlock)
{
    for (const unsigned apart : {0u, 1u}) {
        for (const unsigned length : {1u, 2u, 3u, 4u, 5u}) {
            for (unsigned start = 0; start < 134; ++start) {
                SCOPED_TRACE(testing::Message() << length << " elements of 7 at " << start
                                                << ", the escape byte " << apart << " after");
                const unsigned escapeAt = start + length + apart;
                std::string elements(1, 'x');
                for (unsigned i = 0; i < 240; ++i) {
                    const unsigned step = i >= start && i < start + length ? 7
                                          : i == escapeAt                  ? RUN_ESCAPE
                                                                           : 11 + i % 64;
                    elements += static_cast<char>(elements.back() + step);
                }
                CheckBothWays(TextReaching(elements));
            }
        }
    }
}

TEST_F(StreamTest, EveryByteValue)
{
    std::string all;
    for (int value = 0; value < 256; ++value) all += static_cast<char>(value);
    CheckBothWays(all);
    CheckBothWays(TextReaching(all));
    CheckBothWays(std::string(1000, '\0'));
}

// What the cleaning stage drops, pairs HEXA cannot read, escapes cut short or empty, counts
// the encoder never writes: cut by tiles anywhere.
TEST_F(StreamTest, UncompressOfAnyTextAsTheChain)
{
    const std::string compressed = Chain("The quick brown fox jumps over the lazy dog", 0);
    std::string noisy;
    for (std::size_t i = 0; i < compressed.size(); ++i)
        noisy += compressed.substr(i, 1) + (i % 3 == 0 ? " " : i % 5 == 0 ? "\r\n" : "");
    const std::string texts[] = {
        compressed,
        compressed + "\n",
        noisy,
        "a43da89f03bd63f65f8820e001e3",
        "A43DA89F03BD63F65F8820E001E",  // odd: the last digit is dropped
        "4164",
        "416400",
        "41640042",  // escapes cut short, an empty escape
        "4164FF07",
        "4164FB0142",
        "64FA42",  // counts above the longest run
        "0x41G6zz6G4142",
        "zzzz",
        "-+.,",
        "7",
        "",
        std::string("41\0"
                    "42\x80"
                    "43",
                    8),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CheckUncompress(text);
    }
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        std::string text;
        for (int i = 0; i < 700; ++i) text += "0123456789ABCDEFdx \n"[random() % 20];
        SCOPED_TRACE(text);
        CheckUncompress(text);
    }
}

// Only the counting streams need no sink; every other stream refuses what the chain's buffer
// could not hold. An expansion past qnbuffer::kMaxLength is found without holding it.
TEST_F(StreamTest, UncompressRefusesWhatTheChainCannotHold)
{
    std::string escapes;
    for (int i = 0; i < qnbuffer::kMaxLength / 255 + 1; ++i) escapes += "64FF01";
    UncompressStream counter(nullptr);
    EXPECT_FALSE(
        counter.Push(reinterpret_cast<const unsigned char*>(escapes.data()), escapes.size()));
    EXPECT_TRUE(counter.TooLarge());
    escapes.resize(escapes.size() - 6);
    UncompressStream fits(nullptr);
    EXPECT_TRUE(fits.Push(reinterpret_cast<const unsigned char*>(escapes.data()), escapes.size()));
    EXPECT_TRUE(fits.Finish());
    EXPECT_FALSE(fits.TooLarge());
}

}  // namespace
