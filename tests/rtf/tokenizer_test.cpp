// Control words as the tokenizer reads them, and the kept groups that are scanned by the same
// rule, so a group's opening word or font number is read there as the reader reads it.
#include <climits>

#include <gtest/gtest.h>

#include <QHash>

#include "rtf/extras.h"
#include "rtf/tokenizer.h"

namespace {

struct WordCase {
    const char* name;
    QByteArray bytes;
    const char* word;  // null: no control word starts there
    bool hasParam;
    int param;
    qsizetype paramStart, paramEnd;
    qsizetype end;
};

TEST(ControlWords, AreScannedWhereTheyStandAsTheTokenizerReadsThem)
{
    const QByteArray longWord = "\\" + QByteArray(40, 'w') + " x";
    const WordCase cases[] = {
        {"bare", "\\b x", "b", false, 0, 2, 2, 3},
        {"parameter", "\\fs24 x", "fs", true, 24, 3, 5, 6},
        {"negative", "\\li-360\\par", "li", true, -360, 3, 7, 7},
        {"dashWithoutDigit", "\\f-x", "f", false, 0, 2, 2, 2},
        {"dashBeforeSpace", "\\header- x", "header", false, 0, 7, 7, 7},
        {"twoDashes", "\\f--3", "f", false, 0, 2, 2, 2},
        {"onlyOneSpaceIsTheWords", "\\par  x", "par", false, 0, 4, 4, 5},
        {"overflowIsClamped", "\\u99999999999 x", "u", true, INT_MAX, 2, 13, 14},
        {"atTheEnd", "\\sect", "sect", false, 0, 5, 5, 5},
        {"tooLong", longWord, "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww", false, 0, 41, 41, 42},
        {"symbol", "\\\\f", nullptr, false, 0, 0, 0, 0},
        {"hex", "\\'41", nullptr, false, 0, 0, 0, 0},
        {"star", "\\*\\x", nullptr, false, 0, 0, 0, 0},
        {"lone", "\\", nullptr, false, 0, 0, 0, 0},
        {"text", "ab", nullptr, false, 0, 0, 0, 0},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        rtf::ControlWord w;
        ASSERT_EQ(rtf::scanControlWord(c.bytes, 0, &w), c.word != nullptr);
        if (!c.word) continue;
        EXPECT_EQ(w.word, QByteArrayView(c.word));
        EXPECT_EQ(w.hasParam, c.hasParam);
        EXPECT_EQ(w.param, c.param);
        EXPECT_EQ(w.paramStart, c.paramStart);
        EXPECT_EQ(w.paramEnd, c.paramEnd);
        EXPECT_EQ(w.end, c.end);

        rtf::Tokenizer tokens(c.bytes);
        const rtf::Token t = tokens.next();
        EXPECT_EQ(t.type, rtf::Token::Word);
        EXPECT_EQ(t.word, w.word);
        EXPECT_EQ(t.param, w.param);
        EXPECT_EQ(t.hasParam, w.hasParam);
        EXPECT_EQ(tokens.pos(), w.end);
    }
    // A word is scanned where it stands, not only at the start.
    rtf::ControlWord w;
    ASSERT_TRUE(rtf::scanControlWord("ab\\cf2 c", 2, &w));
    EXPECT_EQ(w.word, QByteArrayView("cf"));
    EXPECT_EQ(w.end, 7);
}

// A '-' that no digit follows is text after the word, in a kept group as in the reader.
TEST(KeptGroups, ReadTheDashAfterAWordAsText)
{
    EXPECT_EQ(rtf::groupContent("{\\header- dash}"), "{- dash}");
    EXPECT_EQ(rtf::groupContent("{\\*\\footnote-1 a}"), "{a}");

    const QHash<int, int> fonts{{0, 2}, {1, 3}};
    EXPECT_EQ(rtf::renumbered("{\\f-x}", fonts, {}), "{\\f2-x}");  // \f is \f0
    EXPECT_EQ(rtf::renumbered("{\\f-1 a\\f1-2}", fonts, {}), "{\\f-1 a\\f3-2}");

    EXPECT_EQ(rtf::statingUc("{\\header- x}", 2), "{\\header\\uc2 - x}");
    EXPECT_EQ(rtf::statingUc("{\\li-360 x}", 2), "{\\li-360\\uc2 x}");
}

}  // namespace
