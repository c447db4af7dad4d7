// Numbered and bulleted paragraphs: the list table, the older \pn numbering and the
// \listtext of readers without lists; numbers are shown, kept apart from the text, and
// written back so that the file read again numbers the same.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "rtf/lengths.h"
#include "rtf/rtf.h"
#include "fixtures.h"

namespace {

// Four lists: "1." with "a)" below it and "1.1." below that; a Symbol bullet; bullets given
// as \u with a length that counts the closing ';'; the first list again starting at 5; the
// first list in a format of the override's own, "(i)"; and the first list as \ls0 (after an
// override that gives no \ls, which is none).
const char kListTables[] =
    R"({\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}})"
    R"({\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720})"
    R"({\listlevel\levelnfc4{\leveltext\'02\'01);}\fi-360\li1440})"
    R"({\listlevel\levelnfc0\levelfollow1{\leveltext\'04\'00.\'02.;}\fi-360\li2160}\listid7})"
    R"({\list{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}\f1\fi-360\li720}\listid8})"
    R"({\list{\listlevel\levelnfc23{\leveltext\'02\u8226 ?;}\fi-360\li720})"
    R"({\listlevel\levelnfc23{\leveltext\leveltemplateid3\'01\u9675\'3f;}\fi-360\li1440}\listid9}})"
    R"({\*\listoverridetable{\listoverride\listid7\ls1}{\listoverride\listid8\ls2})"
    R"({\listoverride\listid8}{\listoverride\listid7\ls0}{\listoverride\listid9\ls5})"
    R"({\listoverride\listid7{\lfolevel\listoverridestartat\levelstartat5}\ls3})"
    R"({\listoverride\listid7{\lfolevel\listoverrideformat{\listlevel\levelnfc2)"
    R"({\leveltext\'03(\'00);}}}\ls4}})";

struct ListCase {
    const char* name;
    const char* body;
    const char16_t* text;  // paragraphs as shown, joined by '\n'
};

const ListCase listCases[] = {
    {"numbersContinueAcrossParagraphs", R"(\pard\ls1 one\par\pard\ls1 two\par)",
     u"1.\tone\n2.\ttwo\n"},
    {"levelsNumberOnTheirOwnAndRestartBelow",
     R"(\pard\ls1 a\par\pard\ls1\ilvl1 b\par\pard\ls1\ilvl1 c\par\pard\ls1\ilvl2 d\par)"
     R"(\pard\ls1 e\par\pard\ls1\ilvl1 f\par)",
     u"1.\ta\na)\tb\nb)\tc\n1.1. d\n2.\te\na)\tf\n"},
    {"otherParagraphsDoNotInterrupt", R"(\pard\ls1 one\par\pard plain\par\pard\ls1 two\par)",
     u"1.\tone\nplain\n2.\ttwo\n"},
    {"symbolBulletAndOverrideStart", R"(\pard\ls2 dot\par\pard\ls3 five\par)",
     u"\u2022\tdot\n5.\tfive\n"},
    {"overrideWithAFormatOfItsOwn", R"(\pard\ls4 one\par\pard\ls4 two\par)",
     u"(i)\tone\n(ii)\ttwo\n"},
    {"ls0IsAListWhereDefined", R"(\pard\ls0 one\par\pard plain\par\pard\ls0 two\par)",
     u"1.\tone\nplain\n2.\ttwo\n"},
    {"bulletsGivenAsUnicode", R"(\pard\ls5 dot\par\pard\ls5\ilvl1 ring\par)",
     u"\u2022\tdot\n\u25cb\tring\n"},
    {"aSecondListTableIsSkipped",
     R"(\pard\ls1 one\par{\*\listtable{\list\listid7}}{\*\listoverridetable{\listoverride)"
     R"(\listid8\ls1}}\pard\ls1 two\par)",
     u"1.\tone\n2.\ttwo\n"},
    {"aParagraphEndingInATable", R"(\pard\ls1 one\intbl\par\cell\row\pard after\par)",
     u"1.\tone\ufdd0\n\ufdd1after\n"},
    {"listTextWhereTheListIsUndefined", R"({\listtext 7)\tab}\pard\ls9 seven\par)", u"7)\tseven\n"},
    {"listTextGivesWayToTheList", R"({\listtext 9.\tab}\pard\ls1 one\par)", u"1.\tone\n"},
    {"oldNumbering",
     R"(\pard{\*\pn\pnlvlbody\pndec\pnstart3{\pntxta .}}c\par)"
     R"(\pard{\*\pn\pnlvlbody\pndec\pnstart3{\pntxta .}}d\par)"
     R"(\pard{\*\pn\pnlvlblt\pnf1{\pntxtb\'b7}}e\par\pard{\*\pn\pnlvlbody\pnucrm{\pntxtb (}{\pntxta )}}f\par)",
     u"3.\tc\n4.\td\n\u2022\te\n(I)\tf\n"},
};

QByteArray documentWith(const char* body)
{
    return QByteArray("{\\rtf1\\ansi") + kListTables + body + "}";
}

}  // namespace

TEST(RtfLists, NumbersAreShownAndReadAgainAfterWriting)
{
    for (const ListCase& c : listCases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(documentWith(c.body), doc));
        const QString expected = QString::fromUtf16(c.text);
        EXPECT_EQ(rtftest::rawText(doc), expected);
        // A reader without lists finds each number as \listtext.
        const QByteArray written = rtf::write(doc);
        EXPECT_TRUE(written.contains("{\\listtext ")) << written.constData();
        QTextDocument again;
        ASSERT_TRUE(rtf::read(written, again));
        EXPECT_EQ(rtftest::rawText(again), expected) << written.constData();
    }
}

TEST(RtfLists, NumbersAreMarkedAsTheListsNotTheParagraphsText)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(documentWith(R"(\pard\ls1 one\par)"), doc));
    const QTextBlock block = doc.begin();
    auto it = block.begin();
    EXPECT_TRUE(rtf::isGeneratedText(it.fragment().charFormat()));
    EXPECT_EQ(it.fragment().text(), QStringLiteral("1.\t"));
    ++it;
    EXPECT_FALSE(rtf::isGeneratedText(it.fragment().charFormat()));
    // The level's indents, and its hanging indent as the number's tab stop: at the left
    // indent, which the layout measures from the start of the first line (then the default
    // stops, a line starting off their grid).
    EXPECT_DOUBLE_EQ(block.blockFormat().leftMargin(), rtf::pixelsFromTwips(720));
    EXPECT_DOUBLE_EQ(block.blockFormat().textIndent(), rtf::pixelsFromTwips(-360));
    ASSERT_FALSE(block.blockFormat().tabPositions().isEmpty());
    EXPECT_DOUBLE_EQ(block.blockFormat().tabPositions().first().position,
                     rtf::pixelsFromTwips(360));
}

// A level's own font, size, colour, bold and italic are its number's, over the text's; what
// the level does not give comes from the text. Saved and read again, the number looks alike.
TEST(RtfLists, NumbersTakeTheLookTheirLevelGives)
{
    const QByteArray rtf =
        R"({\rtf1\ansi{\fonttbl{\f0 Times New Roman;}{\f1 Arial;}}{\colortbl;\red255\green0\blue0;})"
        R"({\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}\f1\fs72\b\i\cf1\fi-720\li1440})"
        R"({\listlevel\levelnfc4{\leveltext\'02\'01);}\b0\fi-360\li2160}\listid1}})"
        R"({\*\listoverridetable{\listoverride\listid1\ls1}})"
        R"(\pard\plain\ls1\f0\fs30\b big\par\pard\plain\ls1\ilvl1\f0\fs30\b plain\par})";
    const auto check = [](const QTextDocument& doc) {
        const QTextBlock first = doc.begin();
        const QTextCharFormat number = first.begin().fragment().charFormat();
        EXPECT_EQ(first.begin().fragment().text(), QStringLiteral("1.\t"));
        EXPECT_EQ(number.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
        EXPECT_DOUBLE_EQ(number.fontPointSize(), 36);
        EXPECT_EQ(number.fontWeight(), QFont::Bold);
        EXPECT_TRUE(number.fontItalic());
        EXPECT_EQ(number.foreground().color(), QColor(255, 0, 0));
        const QTextCharFormat text = (++first.begin()).fragment().charFormat();
        EXPECT_DOUBLE_EQ(text.fontPointSize(), 15);
        EXPECT_FALSE(text.fontItalic());
        EXPECT_FALSE(text.foreground().color() == QColor(255, 0, 0));
        // The second level gives only \b0: the rest is the text's.
        const QTextCharFormat second = first.next().begin().fragment().charFormat();
        EXPECT_EQ(first.next().begin().fragment().text(), QStringLiteral("a)\t"));
        EXPECT_EQ(second.fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
        EXPECT_DOUBLE_EQ(second.fontPointSize(), 15);
        EXPECT_EQ(second.fontWeight(), QFont::Normal);
        EXPECT_FALSE(second.fontItalic());
    };
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(rtf, doc));
    {
        SCOPED_TRACE("read");
        check(doc);
    }
    const QByteArray written = rtf::write(doc);
    EXPECT_TRUE(written.contains("\\fs72")) << written.constData();
    QTextDocument again;
    ASSERT_TRUE(rtf::read(written, again));
    SCOPED_TRACE("read again");
    check(again);
    EXPECT_EQ(rtf::write(again), written);
}
