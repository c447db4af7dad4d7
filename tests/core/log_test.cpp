/*
 * Checks the log functions by what they leave in logfile.log in the current folder. The fixture
 * moves into an empty temporary folder, a test turns the switch on, writes texts or dumps a
 * buffer, and reads the file back whole. The switch, the open file and the current folder belong
 * to the whole process, so each test has to put them back for the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/log.h"
#include "core/qnbuffer.h"

namespace {

namespace fs = std::filesystem;

// Every test runs in a folder of its own, with the log closed and off around it.
class Log : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = fs::current_path();
        // The test's name keeps the folders of different tests apart; a folder left under the same
        // name by an earlier run is removed first.
        folder = fs::temp_directory_path() /
                 ("qn-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override
    {
        // The order matters: the file is closed and the folder left before it is deleted, since
        // some systems refuse to remove an open file or the current folder.
        LogSetSwitch(0);
        LogClose();
        fs::current_path(home);
        fs::remove_all(folder);
    }
    static bool FileExists() { return fs::exists("logfile.log"); }
    static std::string Contents()
    {
        // Binary, so that line ends are compared exactly as written.
        std::ifstream in("logfile.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path home;
    fs::path folder;
};

TEST_F(Log, OffByDefaultAndWritesNothing)
{
    EXPECT_EQ(LogIsOn(), 0);
    LogWrite(2, "text");
    qnbuffer b;
    b.Append("ab", 2);
    b.Dump();
    EXPECT_FALSE(FileExists());
}

TEST_F(Log, LevelsAboveTwoAreDropped)
{
    LogSetSwitch(1);
    LogWrite(3, "three ");
    LogWrite(2, "two ");
    LogWrite(1, "one ");
    LogWrite(0, "zero ");
    // Only the upper bound counts: a negative level is written like 0, 1 and 2.
    LogWrite(-5, "minus ");
    LogWrite(100, "hundred ");
    EXPECT_EQ(Contents(), "two one zero minus ");
}

TEST_F(Log, FileIsCreatedByTheFirstWrittenTextOnly)
{
    LogSetSwitch(1);
    // An empty text at an accepted level does not create the file either.
    LogWrite(2, "");
    LogWrite(3, "dropped");
    EXPECT_FALSE(FileExists());
    LogWrite(2, "kept");
    EXPECT_TRUE(FileExists());
}

TEST_F(Log, FirstTextEmptiesAnOldFileAndLaterTextsFollow)
{
    // The temporary stream closes at the end of this statement, before the log opens the file.
    std::ofstream("logfile.log") << "left from an earlier run\n";
    LogSetSwitch(1);
    LogWrite(2, "first\n");
    LogWrite(2, "second\n");
    EXPECT_EQ(Contents(), "first\nsecond\n");
}

TEST_F(Log, LongTextsAreCutAt4095Characters)
{
    LogSetSwitch(1);
    const std::string exact(4095, 'e');
    LogWrite(2, exact.c_str());
    // 5000 characters in all: the 905 X's fall beyond the limit and are lost, not carried into
    // another write.
    const std::string longer = std::string(4095, 'l') + std::string(905, 'X');
    LogWrite(2, longer.c_str());
    EXPECT_EQ(Contents(), exact + std::string(4095, 'l'));
}

TEST_F(Log, ControlCodesAndHighBytesBecomeSpaces)
{
    LogSetSwitch(1);
    // The literal is split because a hex escape runs on over following hex digits: \xE9 before c
    // would become one number. Tab becomes a space, while line feed, carriage return and 0x7F
    // stay.
    LogWrite(2, "a\tb\xE9"
                "c\x7F"
                "d\ne\rf\x01\x1F\x80\xFF");
    EXPECT_EQ(Contents(), "a b c\x7F"
                          "d\ne\rf    ");
}

TEST_F(Log, DumpWritesAddressLengthAndEveryByte)
{
    LogSetSwitch(1);
    qnbuffer b;
    b.Append("b\n", 2);
    b.Dump();
    char heading[80];
    std::snprintf(heading, sizeof heading, "\n--- dump (ptr:%ld,length:2) ---\n",
                  static_cast<long>(reinterpret_cast<std::intptr_t>(b.GetData())));
    // The bytes follow as two upper-case hex digits and a space each: b is 62 and the line feed
    // 0A.
    const std::string first = std::string(heading) + "62 0A \n";
    EXPECT_EQ(Contents(), first);

    const qnbuffer empty;
    empty.Dump();
    EXPECT_EQ(Contents(), first + "\n--- dump (ptr:0,length:0) ---\n\n");
}

}  // namespace
