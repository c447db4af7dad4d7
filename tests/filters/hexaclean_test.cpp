/*
 * Checks the two stages that deal with hex text: one turns bytes into digit pairs and back, the
 * other drops whatever is not an ASCII letter or digit. Most cases go through Apply, which empties
 * the filter's output before and after, so one filter object serves many inputs. Where the return
 * value matters the filter is called directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "filters/cleanfilter.h"
#include "filters/hexafilter.h"
#include "fixtures.h"

namespace {

TEST(Hexa, EncodesTwoUpperCaseDigitsPerByte)
{
    CHexaFilter hexa;
    EXPECT_STREQ(hexa.GetName(), "HEXA");
    EXPECT_EQ(Apply(hexa, "abc"), "616263");
    // Bytes above 0x7F must still give two digits, although a signed char makes them negative.
    EXPECT_EQ(Apply(hexa, std::string("\0\n\xFF\x9C", 4)), "000AFF9C");
}

// Each pair is read as a "%02X" conversion would read it; a pair without a number gives
// nothing, and a last odd character is ignored.
TEST(Hexa, DecodesEveryKindOfPair)
{
    // A sign counts as part of the number: "-F" is -15, stored as 0xF1. "0x" is a prefix without
    // digits and gives nothing, so "0x61" is an empty pair followed by 'a'. The literal "\0" "6"
    // is split because "\06" would be a single octal escape.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"616263", "abc"},
        {"6a6A", "jj"},
        {"61626", "ab"},
        {"6G", "\x06"},
        {"6 ", "\x06"},
        {std::string("6\0", 2), "\x06"},
        {" 6", "\x06"},
        {"\t9", "\x09"},
        {"+6", "\x06"},
        {"-1", "\xFF"},
        {"-F", "\xF1"},
        {"0x", ""},
        {"0X", ""},
        {"G6", ""},
        {"zz", ""},
        {"  ", ""},
        {" +", ""},
        {"+ ", ""},
        {"--", ""},
        {std::string("\0"
                     "6",
                     2),
         ""},
        {"0x61", "a"},
    };
    CHexaFilter hexa;
    for (const Case& c : cases) EXPECT_EQ(Apply(hexa, c.in, 1), c.out) << '"' << c.in << '"';
}

TEST(Hexa, OneCharacterGivesNothingButSucceeds)
{
    CHexaFilter hexa;
    const qnbuffer one = Wrap("6");
    // Empty output is no failure here: the return value stays 1.
    EXPECT_EQ(hexa.Decode(&one), 1);
    EXPECT_EQ(hexa.GetOutput()->GetLength(), 0);
}

// Long texts are decoded a block of pairs at a time; a bad pair inside a block must cost
// only itself.
TEST(Hexa, BadPairsInsideLongTextsCostOnlyThemselves)
{
    CHexaFilter hexa;
    std::string text;
    std::string expected;
    // "zz" falls at 5, 42 and 79 and vanishes; "7g" falls at 7, 48 and 89 and gives 0x07. The
    // other pairs are 0x4A, 'J', so 97 bytes remain.
    for (int i = 0; i < 100; ++i) {
        text += i % 37 == 5 ? "zz" : i % 41 == 7 ? "7g" : "4a";
        expected += i % 37 == 5 ? "" : i % 41 == 7 ? "\x07" : "J";
    }
    EXPECT_EQ(Apply(hexa, text, 1), expected);
}

TEST(Hexa, RoundTripsAnyBytes)
{
    std::mt19937 random(13);
    CHexaFilter hexa;
    // 31, 32 and 33 lie just below, on and just above a common block width, where a remainder loop
    // takes over.
    for (std::size_t n : {1u, 31u, 32u, 33u, 1000u}) {
        const std::string in = RandomBytes(random, n, 2);
        EXPECT_EQ(Apply(hexa, Apply(hexa, in, 0), 1), in);
    }
}

TEST(Clean, KeepsAsciiLettersAndDigitsOnly)
{
    CCleanFilter clean;
    EXPECT_STREQ(clean.GetName(), "CLEAN");
    EXPECT_EQ(Apply(clean, "a-b c\n1Z_", 0), "abc1Z");
    EXPECT_EQ(Apply(clean, "a-b c\n1Z_", 1), "abc1Z");
    // The six signs at the end are the ASCII neighbours of the ranges 0-9, A-Z and a-z, so a bound
    // that is off by one lets one of them through.
    const std::string dirtBytes("\0\t \r\n\x80\xE9\xFF/:@[`{", 15);
    const qnbuffer dirt = Wrap(dirtBytes);
    EXPECT_EQ(clean.Encode(&dirt), 1);
    EXPECT_EQ(clean.GetOutput()->GetLength(), 0);

    std::mt19937 random(17);
    const std::string in = RandomBytes(random, 5000, 70);
    std::string expected;
    for (char c : in) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            expected += c;
    }
    EXPECT_EQ(Apply(clean, in), expected);
}

// The prefix counts only when nothing worth keeping comes after it: "AB12\r\n \t" gives 4, but "AB
// 12" gives -1 because digits follow the blank. Dirt alone gives 0, while an empty buffer gives
// -1.
TEST(Clean, KeptPrefixFindsCleanTextBeforeItsLineEnd)
{
    const std::string text(200, 'F');
    struct Case {
        std::string in;
        int prefix;
    } cases[] = {{"AB12", 4}, {"AB12\n", 4}, {"AB12\r\n \t", 4}, {"AB 12", -1},
                 {"\n", 0},   {"", -1},      {text + "\n", 200}, {text + "\nA", -1}};
    for (const Case& c : cases) {
        const qnbuffer in = Wrap(c.in);
        EXPECT_EQ(CCleanFilter::KeptPrefix(&in), c.prefix) << '"' << c.in << '"';
    }
}

}  // namespace
