/*
 * Tests FilterText, which compresses a text to hexadecimal digits with direction 0 and restores it
 * with direction 1. The Filter helper turns its buffer result into a string, and by default also
 * expects success. Fixed vectors pin the exact format, random texts check the round trip, and the
 * rest covers stray characters, empty input, lack of storage and bad arguments.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "filters/filtertext.h"
#include "core/report.h"
#include "core/storage.h"

namespace {

// With `status` given, the caller judges the return value; without it, anything but 1 fails the
// test. An empty result may have null data, which must not reach the std::string constructor.
std::string Filter(const std::string& text, int direction, int* status = nullptr)
{
    qnbuffer result;
    const int done =
        FilterText(text.data(), static_cast<std::int32_t>(text.size()), direction, result);
    if (status)
        *status = done;
    else
        EXPECT_EQ(done, 1);
    return result.GetData()
               ? std::string(result.GetData(), static_cast<std::size_t>(result.GetLength()))
               : "";
}

// Two capital hexadecimal digits per byte, so the length is even. An empty text passes too.
bool IsCompressed(const std::string& text)
{
    return text.size() % 2 == 0 && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

class FilterTextTest : public ::testing::Test {
protected:
    void SetUp() override { ReportSetStream(nullptr); }
    // Runs even after a failed ASSERT, so a lowered limit cannot leak into the next test.
    void TearDown() override
    {
        StorageSetLimit(0);
        ReportSetStream(stdout);
    }
};

TEST_F(FilterTextTest, GoldenVectors)
{
    // A round trip would still pass if both directions changed alike; only fixed digits catch a
    // change that makes texts compressed earlier unreadable.
    EXPECT_EQ(Filter("a", 0), "89");
    EXPECT_EQ(Filter("Hello, world!\n", 0), "A43DA89F03BD63F65F8820E001E3");
    EXPECT_EQ(Filter("A43DA89F03BD63F65F8820E001E3", 1), "Hello, world!\n");
}

// A byte that reaches DPCM as 100 is escaped: 0x0E turns into 0xC1 by rotation, then 100.
TEST_F(FilterTextTest, OneCharacterGivesTwoDigitsOrAnEscape)
{
    // The escape is the three bytes 64 01 64, hence six digits instead of two.
    EXPECT_EQ(Filter("\x0E", 0), "640164");
    EXPECT_EQ(Filter("640164", 1), "\x0E");
    EXPECT_EQ(Filter("z", 0).size(), 2u);
}

TEST_F(FilterTextTest, RoundTripsAnyText)
{
    std::mt19937 random(29);
    for (int round = 0; round < 30; ++round) {
        std::string text;
        const std::size_t size = 1 + random() % (round < 20 ? 300 : 200000);
        while (text.size() < size) {
            // Every third round draws from only four byte values, the others from all 256. Odd
            // rounds repeat a byte up to 400 times, even ones up to 3. The last run may overshoot,
            // so the text is cut to size afterwards.
            const char c = static_cast<char>(random() % (round % 3 ? 256 : 4));
            text.append(1 + random() % (round % 2 ? 400 : 3), c);
        }
        text.resize(size);
        const std::string compressed = Filter(text, 0);
        ASSERT_TRUE(IsCompressed(compressed)) << round;
        ASSERT_EQ(Filter(compressed, 1), text) << round;
    }
    const std::string same(1000, 'e');
    EXPECT_EQ(Filter(Filter(same, 0), 1), same);
}

TEST_F(FilterTextTest, UncompressIgnoresAllButLettersAndDigits)
{
    const std::string compressed = Filter("Hello, world!\n", 0);
    std::string broken;
    // The separators also fall inside digit pairs: the line end after index 2 splits the second
    // pair.
    for (std::size_t i = 0; i < compressed.size(); ++i)
        broken += compressed.substr(i, 1) + (i % 5 == 2 ? "\r\n" : i % 3 ? " " : "");
    EXPECT_EQ(Filter(broken, 1), "Hello, world!\n");
    EXPECT_EQ(Filter("\n- ;", 1), "");
    // A single digit is half a pair and gives no byte, yet the call succeeds.
    EXPECT_EQ(Filter(" 7 ", 1), "");
}

TEST_F(FilterTextTest, EmptyTextGivesEmptyResult)
{
    qnbuffer result;
    // Null is accepted as long as the length is 0; BadArgumentsFail has the case with a length.
    EXPECT_EQ(FilterText(nullptr, 0, 0, result), 1);
    EXPECT_EQ(result.GetData(), nullptr);
    EXPECT_EQ(FilterText("", 0, 1, result), 1);
    EXPECT_EQ(result.GetLength(), 0);
}

// A result the chain cannot hold whole is never handed out as a success.
TEST_F(FilterTextTest, TooLargeForTheChainFailsWithAnEmptyResult)
{
    std::mt19937 random(31);
    std::string text(40000, '\0');
    for (char& c : text) c = static_cast<char>(random());
    qnbuffer result;
    // Old content shows that a failed call empties the result instead of leaving it as it was.
    result.Append("old", 3);
    StorageSetLimit(qnbuffer::kBlockSize);  // HEXA needs 80000 bytes
    EXPECT_EQ(FilterText(text.data(), 40000, 0, result), 0);
    EXPECT_EQ(result.GetData(), nullptr);
    EXPECT_EQ(result.GetLength(), 0);
    StorageSetLimit(0);

    // Uncompress can expand: 64 FF xx decodes to 255 bytes.
    std::string expanding;
    // 300 groups of 255 bytes make 76500, more than the limit lets the chain hold.
    for (int i = 0; i < 300; ++i) expanding += "64FF01";
    StorageSetLimit(qnbuffer::kBlockSize);
    // Starts as neither 0 nor 1, so the value checked below must come from FilterText.
    int status = -1;
    EXPECT_EQ(Filter(expanding, 1, &status), "");
    EXPECT_EQ(status, 0);
}

TEST_F(FilterTextTest, BadArgumentsFail)
{
    qnbuffer result;
    EXPECT_EQ(FilterText("abc", -1, 0, result), 0);
    EXPECT_EQ(FilterText(nullptr, 3, 0, result), 0);
    EXPECT_EQ(result.GetData(), nullptr);
}

}  // namespace
