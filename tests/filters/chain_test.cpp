/*
 * Checks how a CFilter root runs the stages added to it, from the names given to AddFilter to the
 * bytes left in the root's I/O buffer. Direction 0 takes the stages as they were added; direction
 * 1 cleans the input, then takes them from last to first. Other tests cover stage parameters, what
 * a run leaves in the buffers, the flag for lost output and the trace log. The storage limit, the
 * log switch and the current folder outlive a test, so a test that changes one sets it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/log.h"
#include "core/storage.h"
#include "filters/shiftfilter.h"
#include "filters/xorfilter.h"
#include "fixtures.h"

namespace {

namespace fs = std::filesystem;

// Copies the result out of I/O buffer 0, which the next run replaces. The expected 1 does not
// prove that the output is whole: LastRunFailed tells that.
std::string RunChain(CFilter& root, const std::string& input, int direction)
{
    const qnbuffer in = Wrap(input);
    EXPECT_EQ(root.Run(&in, direction), 1);
    return Bytes(*root.GetIoBuffer(0));
}

TEST(Chain, WithoutStagesGivesACopyBothWays)
{
    CFilter root;
    EXPECT_STREQ(root.GetName(), "BASE");
    // The explicit length keeps the zero byte and what follows it. Cleaning would drop the '-',
    // the zero and the line end, so the backward run below shows that it did not happen.
    const std::string input("a-b\0c\n", 6);
    EXPECT_EQ(RunChain(root, input, 0), input);
    EXPECT_EQ(RunChain(root, input, 1), input);  // no cleaning stage without stages
}

// REVERSE and HEXA do not commute, so a wrong order shows in the result.
TEST(Chain, RunsForwardsInOrderAndBackwardsInReverseOrder)
{
    CFilter root;
    ASSERT_EQ(root.AddFilter("REVERSE", 0), 1);
    ASSERT_EQ(root.AddFilter("HEXA", 0), 1);
    // "ab" is reversed to "ba", whose bytes are 62 61. The wrong order would give "2616".
    EXPECT_EQ(RunChain(root, "ab", 0), "6261");
    EXPECT_EQ(RunChain(root, "6261", 1), "ab");
}

// The cleaning stage runs first backwards: whatever is not a letter or digit, inside pairs
// too, is gone before HEXA decodes. Clean text followed by a line end takes a shorter road.
TEST(Chain, BackwardRunCleansFirst)
{
    CFilter root;
    root.AddFilter("HEXA", 0);
    // Two literals are split on purpose: joined, \x80 would take the digits after it into the
    // escape, and \0 followed by 62 would be read as one octal escape. The length 7 counts the
    // zero byte.
    const std::string texts[] = {"616263",
                                 "616263\n",
                                 "616263\r\n",
                                 "61 62\r\n63",
                                 "6\n1\n6\n2\n63",
                                 ".6162-63",
                                 "\x80"
                                 "616263",
                                 std::string("61\0"
                                             "6263",
                                             7)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RunChain(root, text, 1), "abc");
    }
    EXPECT_EQ(RunChain(root, "\n\t .", 1), "");
    EXPECT_EQ(RunChain(root, "", 1), "");
}

TEST(Chain, AddFilterMatchesWholeNamesWithoutRegardToCase)
{
    CFilter root;
    for (const char* name : {"hexa", "Hexa", "HEXA", "reverse", "Rle", "dpcm", "xor", "shift"})
        EXPECT_EQ(root.AddFilter(name, 0), 1) << name;
    // A stage reports its name in capitals, however the caller spelled it.
    const char* expected[] = {"HEXA", "HEXA", "HEXA", "REVERSE", "RLE", "DPCM", "XOR", "SHIFT"};
    ASSERT_EQ(root.GetFilterCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(root.GetFilter(i)->GetName(), expected[i]);
    // "BASE" is the root's own name and cannot be added as a stage. The last byte of "HEX\xC1" is
    // 'A' with the top bit set, so a comparison that ignored that bit would wrongly match.
    for (const char* name : {"CLEAN", "BASE", "", "HEX", "HEXA ", " HEXA", "HEXAS", "HEX\xC1"})
        EXPECT_EQ(root.AddFilter(name, 0), 0) << name;
    EXPECT_EQ(root.AddFilter(nullptr, 0), 0);
    EXPECT_EQ(root.GetFilterCount(), 8);
    EXPECT_EQ(root.GetFilter(8), nullptr);
    EXPECT_EQ(root.GetFilter(-1), nullptr);
}

TEST(Chain, ParametersOfXorAndShift)
{
    CFilter root;
    root.AddFilter("XOR", 0x1A5);
    // -0x5B is -91, and 256 - 91 = 165 = 0xA5, the low byte of 0x1A5 as well.
    root.AddFilter("XOR", -0x5B);  // the same low 8 bits
    root.AddFilter("SHIFT", -11);
    // The casts are unchecked and rely on the order of the AddFilter calls above: XOR at 0 and 1,
    // SHIFT at 2.
    EXPECT_EQ(static_cast<CXorFilter*>(root.GetFilter(0))->GetKey(), 0xA5);
    EXPECT_EQ(static_cast<CXorFilter*>(root.GetFilter(1))->GetKey(), 0xA5);
    EXPECT_EQ(static_cast<CShiftFilter*>(root.GetFilter(2))->GetCount(), -11);
}

TEST(Chain, RunLeavesInputAndStagesUntouchedAndReplacesItsOutput)
{
    CFilter root;
    root.AddFilter("REVERSE", 0);
    root.AddFilter("XOR", 1);
    qnbuffer in;
    in.Append("first", 5);
    ASSERT_EQ(root.Run(&in, 0), 1);
    EXPECT_EQ(Bytes(in), "first");
    for (int i = 0; i < root.GetFilterCount(); ++i) {
        EXPECT_EQ(root.GetFilter(i)->GetOutput()->GetData(), nullptr);
        EXPECT_EQ(root.GetFilter(i)->GetOutput()->GetLength(), 0);
    }
    EXPECT_EQ(RunChain(root, "ab", 0), "c`");  // only the second run: "ba" xor 1
}

// Stages given nothing return 0; that is no failure. A stage that could not hold its output
// is one, and Run still returns 1.
TEST(Chain, LastRunFailedTellsALostOutputFromAnEmptyOne)
{
    CFilter root;
    root.AddFilter("HEXA", 0);
    root.AddFilter("REVERSE", 0);
    EXPECT_EQ(RunChain(root, "", 0), "");
    EXPECT_EQ(root.LastRunFailed(), 0);
    EXPECT_EQ(RunChain(root, "--", 1), "");
    EXPECT_EQ(root.LastRunFailed(), 0);

    const std::string big(40000, 'x');  // HEXA makes 80000 bytes: two blocks
    StorageSetLimit(qnbuffer::kBlockSize);
    const qnbuffer in = Wrap(big);
    EXPECT_EQ(root.Run(&in, 0), 1);
    // The limit is lifted before the next run, which must succeed and clear the flag.
    StorageSetLimit(0);
    EXPECT_EQ(root.LastRunFailed(), 1);
    EXPECT_EQ(RunChain(root, "ab", 0), "2616");
    EXPECT_EQ(root.LastRunFailed(), 0);
}

TEST(Chain, ForwardRunTracesEveryStageAndBackwardRunNothing)
{
    const fs::path home = fs::current_path();
    const fs::path folder = fs::temp_directory_path() / "qn-chain-trace";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The log is read back below by a relative name, so the test works in an empty folder of its
    // own, where no older log can mix in.
    fs::current_path(folder);
    LogSetSwitch(1);
    CFilter root;
    root.AddFilter("REVERSE", 0);
    root.AddFilter("HEXA", 0);
    RunChain(root, "ab", 0);
    RunChain(root, "6261", 1);
    LogSetSwitch(0);
    // Closed before reading, so that the file holds everything written.
    LogClose();
    std::stringstream log;
    log << std::ifstream("logfile.log").rdbuf();
    // The folder is restored and the files removed before the first ASSERT, which would leave the
    // test at once on failure.
    fs::current_path(home);
    fs::remove_all(folder);
    const std::string text = log.str();
    // The searched text stops at the pointer, whose value changes from run to run.
    const std::size_t reverse = text.find(">> Filter REVERSE >>\n\n--- dump (ptr:");
    const std::size_t hexa = text.find(">> Filter HEXA >>\n\n--- dump (ptr:");
    ASSERT_NE(reverse, std::string::npos);
    ASSERT_NE(hexa, std::string::npos);
    EXPECT_LT(reverse, hexa);
    EXPECT_NE(text.find(",length:2) ---\n62 61 \n\n>> Filter HEXA"), std::string::npos);
    const std::string last = ",length:4) ---\n36 32 36 31 \n\n";
    // The log must end with the dump of "6261" from the forward run, although a backward run came
    // after it.
    EXPECT_EQ(text.rfind(last), text.size() - last.size());
    EXPECT_EQ(text.find(">> Filter", hexa + 1), std::string::npos);
}

}  // namespace
