/*
 * Checks a byte buffer that grows in whole blocks and keeps a zero byte behind its contents. The
 * tests drive it through its public calls and then compare it with one of two conditions, stated
 * by ExpectHolds and ExpectEmpty: owning its bytes alone, or having no data at all. Wrapped caller
 * memory is a third condition, checked by hand where it occurs. The storage limit lies outside any
 * single buffer, so the test that sets it runs in a fixture that resets it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/qnbuffer.h"
#include "core/storage.h"

namespace {

constexpr int kBlock = qnbuffer::kBlockSize;

// Built from pointer and length so that zero bytes inside the contents survive. The null check is
// needed because std::string must not be given a null pointer.
std::string Bytes(const qnbuffer& b)
{
    return b.GetData() ? std::string(b.GetData(), static_cast<std::size_t>(b.GetLength())) : "";
}

// Checks what every owning buffer promises: the bytes, the zero byte behind them and the
// smallest whole number of blocks with room for both.
void ExpectHolds(const qnbuffer& b, const std::string& bytes)
{
    ASSERT_EQ(b.GetLength(), static_cast<int>(bytes.size()));
    // A failed ASSERT leaves only this helper, before the reads below; the calling test goes on.
    ASSERT_NE(b.GetData(), nullptr);
    EXPECT_EQ(Bytes(b), bytes);
    // Reads one place past the contents, so a buffer that still wraps caller memory must not be
    // passed here.
    EXPECT_EQ(b.GetData()[b.GetLength()], 0);
    EXPECT_EQ(b.GetOwnerCount(), 1);
}

void ExpectEmpty(const qnbuffer& b)
{
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(b.GetBlockCount(), 0);
    EXPECT_EQ(b.GetOwnerCount(), 0);
}

class LimitedStorage : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so the limit cannot leak into later tests.
    void TearDown() override { StorageSetLimit(0); }
};

TEST(QnBuffer, NewBufferIsEmptyAndFreeKeepsItSo)
{
    qnbuffer b;
    ExpectEmpty(b);
    b.Free();
    ExpectEmpty(b);
}

TEST(QnBuffer, RefusedAppendsChangeNothing)
{
    qnbuffer b;
    const char byte = 'x';
    EXPECT_EQ(b.Append(&byte, 0), 0);
    EXPECT_EQ(b.Append(&byte, -3), 0);
    EXPECT_EQ(b.Append(nullptr, 1), 0);
    ExpectEmpty(b);
    ASSERT_EQ(b.Append("ab", 2), 1);
    const char* data = b.GetData();
    EXPECT_EQ(b.Append(&byte, 0), 0);
    EXPECT_EQ(b.Append(nullptr, 5), 0);
    EXPECT_EQ(b.GetData(), data);
    ExpectHolds(b, "ab");
    EXPECT_EQ(b.GetBlockCount(), 1);
}

// The terminating zero byte needs the place behind the last byte, so an exact fit grows.
TEST(QnBuffer, GrowsInWholeBlocksAroundTheBoundaries)
{
    struct Case {
        // The expected count is (held + appended) / 65536 + 1, rounded down: 65534 + 1 gives 1,
        // 65535 + 1 gives 2, and 1 + 200000 gives 3 + 1 = 4.
        int held, appended, blocks;
    } cases[] = {{0, 1, 1},     {0, 65535, 1},     {0, 65536, 2},     {65534, 1, 1},
                 {65535, 1, 2}, {65536, 65535, 2}, {65536, 65536, 3}, {1, 200000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.held) + " + " + std::to_string(c.appended));
        const std::string first(static_cast<std::size_t>(c.held), 'a');
        const std::string second(static_cast<std::size_t>(c.appended), '\0');
        qnbuffer b;
        // An append of zero bytes returns 0, which the assertion would take for a failure.
        if (c.held > 0) {
            ASSERT_EQ(b.Append(first.data(), c.held), 1);
        }
        ASSERT_EQ(b.Append(second.data(), c.appended), 1);
        ExpectHolds(b, first + second);
        EXPECT_EQ(b.GetBlockCount(), c.blocks);
    }
}

TEST(QnBuffer, AppendByteTakesTheLowEightBitsZeroIncluded)
{
    qnbuffer b;
    // 0x162 keeps 0x62, the letter b; -1 below becomes 0xFF.
    EXPECT_EQ(b.AppendByte(0x162), 1);
    EXPECT_EQ(b.AppendByte(0), 1);
    EXPECT_EQ(b.AppendByte(-1), 1);
    ExpectHolds(b, std::string("b\0\xFF", 3));
}

TEST(QnBuffer, AppendingItsOwnBytesSurvivesGrowth)
{
    qnbuffer b;
    const std::string half(40000, 'q');
    ASSERT_EQ(b.Append(half.data(), 40000), 1);
    // 80000 bytes need a second block, so the buffer grows while the source points into its old
    // storage; releasing that before the copy would lose the bytes.
    ASSERT_EQ(b.Append(b.GetData(), b.GetLength()), 1);
    ExpectHolds(b, half + half);
}

TEST(QnBuffer, WrapsCallerMemoryWithoutOwningOrWritingIt)
{
    char memory[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    {
        qnbuffer wrap(memory, 10);
        EXPECT_EQ(wrap.GetData(), memory);
        EXPECT_EQ(wrap.GetLength(), 10);
        EXPECT_EQ(wrap.GetBlockCount(), 1);
        // An owner count of 0 tells a wrapper from an owning buffer, since both report a block.
        EXPECT_EQ(wrap.GetOwnerCount(), 0);

        const qnbuffer copy(wrap);
        ExpectHolds(copy, "0123456789");
        EXPECT_NE(copy.GetData(), memory);

        // Appending moves the wrapped bytes into storage of the buffer's own first.
        ASSERT_EQ(wrap.Append("ab", 2), 1);
        ExpectHolds(wrap, "0123456789ab");
        EXPECT_NE(wrap.GetData(), memory);
    }
    qnbuffer freed(memory, 10);
    freed.Free();
    ExpectEmpty(freed);
    EXPECT_EQ(std::string(memory, 10), "0123456789");
}

TEST(QnBuffer, CopyOfAnEmptyBufferOwnsNothing)
{
    const qnbuffer empty;
    const qnbuffer copy(empty);
    ExpectEmpty(copy);
}

TEST(QnBuffer, AssignReplacesOrEmpties)
{
    qnbuffer source;
    source.Append("abc", 3);
    qnbuffer b;
    // 70000 bytes take two blocks, so the single block expected after Assign shows that the old
    // storage is not kept.
    const std::string old(70000, 'z');
    b.Append(old.data(), 70000);
    EXPECT_EQ(b.Assign(source), 1);
    ExpectHolds(b, "abc");
    EXPECT_EQ(b.GetBlockCount(), 1);

    const qnbuffer empty;
    // The result is 0 although the target changes: assigning an empty buffer drops what it held.
    EXPECT_EQ(b.Assign(empty), 0);
    ExpectEmpty(b);
}

TEST(QnBuffer, TakeHandsStorageOverOrCopiesWrappedBytes)
{
    qnbuffer source;
    source.Append("abc", 3);
    const char* storage = source.GetData();
    qnbuffer b;
    b.Append("old", 3);
    EXPECT_EQ(b.Take(source), 1);
    // The same address proves that the storage moved and was not copied.
    EXPECT_EQ(b.GetData(), storage);
    ExpectHolds(b, "abc");
    ExpectEmpty(source);

    const char memory[] = {'x', 'y'};
    qnbuffer wrap(memory, 2);
    EXPECT_EQ(b.Take(wrap), 1);
    ExpectHolds(b, "xy");
    ExpectEmpty(wrap);

    qnbuffer empty;
    EXPECT_EQ(b.Take(empty), 0);
    ExpectEmpty(b);
}

// Filters fill their output through BeginAppend and EndAppend; the pair must leave exactly
// what single appends of the written bytes leave, whatever was reserved.
TEST(QnBuffer, FastAppendsMatchAppends)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    qnbuffer fast;
    qnbuffer plain;
    for (int round = 0; round < 60; ++round) {
        const int reserved = 1 + static_cast<int>(random() % 150000);
        // Ranges from 0 to the whole reservation, both included.
        const int written = static_cast<int>(random() % (reserved + 1));
        std::string bytes(static_cast<std::size_t>(written), '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        char* room = fast.BeginAppend(reserved);
        ASSERT_NE(room, nullptr);
        std::memcpy(room, bytes.data(), bytes.size());
        fast.EndAppend(written);
        for (char c : bytes) plain.AppendByte(c);
        ASSERT_EQ(fast.GetLength(), plain.GetLength());
        // Reserved blocks left unused must not stay counted: 150000 bytes reserved in an empty
        // buffer need three blocks, but 10 written leave one.
        ASSERT_EQ(fast.GetBlockCount(), plain.GetBlockCount());
        // As long as each round has written nothing, the reservation must leave no storage behind.
        if (plain.GetData())
            ExpectHolds(fast, Bytes(plain));
        else
            ExpectEmpty(fast);
    }
}

TEST(QnBuffer, ThirtyTwoBitCapacityIsTheLimit)
{
    qnbuffer b;
    const char byte = 0;
    // The count alone is refused before the source is read.
    EXPECT_EQ(b.Append(&byte, qnbuffer::kMaxLength + 1), 0);
    EXPECT_EQ(b.BeginAppend(qnbuffer::kMaxLength + 1), nullptr);
    ExpectEmpty(b);
}

TEST_F(LimitedStorage, FailedGrowthKeepsTheBytesHeld)
{
    qnbuffer b;
    // With the zero byte this fills one block exactly, so a single further byte needs a second,
    // which the limit set below denies.
    const std::string first(kBlock - 1, 'k');
    ASSERT_EQ(b.Append(first.data(), kBlock - 1), 1);
    StorageSetLimit(kBlock);
    EXPECT_EQ(b.AppendByte('x'), 0);
    EXPECT_EQ(b.BeginAppend(10), nullptr);
    ExpectHolds(b, first);
    EXPECT_EQ(b.GetBlockCount(), 1);

    qnbuffer none;
    const std::string big(2 * kBlock, 'b');
    EXPECT_EQ(none.Append(big.data(), 2 * kBlock), 0);
    ExpectEmpty(none);
}

}  // namespace
