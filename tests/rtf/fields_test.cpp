// Fields keep their instructions and results and are written back whole; a field without a
// result shows what it stands for; bookmarks name their text.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "rtf/rtf.h"
#include "fixtures.h"

namespace {

struct FieldCase {
    const char* name;
    const char* field;
    // UTF-16, so that a check box can be expected as U+FFFC, the one character that stands for an
    // image in the document.
    const char16_t* shown;
};

const FieldCase fieldCases[] = {
    {"resultIsShown", R"({\field{\*\fldinst DATE \\@ "d MMMM yyyy"}{\fldrslt xxx}})", u"xxx"},
    {"pageWithoutResult", R"({\field{\*\fldinst PAGE}{\fldrslt }})", u"1"},
    {"pageNumberWord", R"(\chpgn{})", u"1"},
    {"equationShowsItsText", R"({\field{\*\fldinst{ EQ \\s\\do5({\fs16 1})}}{\fldrslt }})", u"1"},
    {"unknownFieldShowsItsText", R"({\field{\*\fldinst SYMBOLIC thing}})", u"thing"},
    {"fieldWithoutAResultInAnothersResult",
     R"({\field{\*\fldinst SYMBOLIC thing}{\fldrslt {\field x}}})", u"x"},
    // The instruction is written where the writer's \uc1 is in force.
    {"fallbackCountedByTheUcAroundIt", R"({\uc0{\field{\*\fldinst SYMBOLIC \u8226 x}}})",
     u"\u2022x"},
    // Two fields alike side by side stay two, each showing what it stands for.
    {"twoFieldsAlikeSideBySide",
     R"({\field{\*\fldinst SYMBOLIC thing}}{\field{\*\fldinst SYMBOLIC thing}})", u"thingthing"},
    {"twoPagesSideBySide",
     R"({\field{\*\fldinst PAGE}{\fldrslt }}{\field{\*\fldinst PAGE}{\fldrslt }})", u"11"},
    // An instruction inside the result is none of the field's: the result shows, made up
    // from the instruction kept with it.
    {"instructionInTheResult",
     R"({\field{\*\fldinst SYMBOLIC thing}{\fldrslt {\*\fldinst SYMBOLIC other}}})", u"thing"},
    // An instruction's text in a symbol font shows, and is written back, as that font's.
    {"instructionInASymbolFont",
     R"({\fonttbl{\f1\fcharset2 Symbol;}}{\f1{\field{\*\fldinst SYMBOLIC l}}})", u"\u03bb"},
    {"instructionStatingASymbolFontWithoutItsNumber",
     R"({\fonttbl{\f0\fcharset2 Symbol;}}{\field{\*\fldinst SYMBOLIC \f l}})", u"\u03bb"},
    {"fontTableAfterTheInstruction", R"({\field{\*\fldinst SYMBOLIC \f l}{\fonttbl\f Symbol;}})",
     u"l"},
    // And in another code page than the writer's, as that code page's.
    {"instructionInAnotherCodePage", R"(\ansicpg1251{\field{\*\fldinst SYMBOLIC \'ff\'e0}})",
     u"\u044f\u0430"},
    // A result that is a picture or a note's mark shows that alone.
    {"pictureResult",
     R"({\field{\*\fldinst INCLUDEPICTURE "a.png"}{\fldrslt{\pict\pngblip\picw1\pich1 )"
     R"(89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d49444154)"
     R"(78da63f8cfc0f01f0005000201a5d3d4b00000000049454e44ae426082}}})",
     u"\uFFFC"},
    {"noteMarkResult", R"({\field{\*\fldinst SYMBOLIC thing}{\fldrslt{\chftn}{\footnote n}}})",
     u"1"},
    {"checkBox",
     R"({\field{\*\fldinst FORMCHECKBOX {\*\formfield{\fftype1\ffres25\ffdefres1}}}{\fldrslt }})",
     u"\uFFFC"},
};

QTextCharFormat formatAt(QTextDocument& doc, int pos)
{
    QTextCursor c(&doc);
    // A cursor's charFormat is that of the character before it, hence one past the character asked
    // for.
    c.setPosition(pos + 1);
    return c.charFormat();
}

}  // namespace

TEST(RtfFields, ShownAndWrittenBackWithTheirInstructions)
{
    for (const FieldCase& c : fieldCases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        // The space after \rtf1 only ends the control word, so the text starts with "a " and the
        // field's first character is at position 2.
        ASSERT_TRUE(rtf::read(QByteArray("{\\rtf1 a ") + c.field + " b}", doc));
        const QString shown =
            QStringLiteral("a ") + QString::fromUtf16(c.shown) + QStringLiteral(" b");
        EXPECT_EQ(rtftest::rawText(doc), shown);
        // This holds for \chpgn as well: it becomes a field with an instruction and is written as
        // one.
        EXPECT_TRUE(formatAt(doc, 2).hasProperty(rtf::FieldInstructionProperty));
        const QByteArray written = rtf::write(doc);
        EXPECT_TRUE(written.contains("{\\field{\\*\\fldinst")) << written.constData();
        // The second reading must show the same text, neither losing a made result nor showing it
        // twice.
        QTextDocument again;
        ASSERT_TRUE(rtf::read(written, again));
        EXPECT_EQ(rtftest::rawText(again), shown) << written.constData();
    }
}

// Fields and links inside one another are written back nested as read: a field closed with
// the link around it would lose its result and show its stand-in.
TEST(RtfFields, FieldsAndLinksNestWhenWrittenBack)
{
    struct Case {
        const char* name;
        const char* rtf;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"a field after a link's result",
         R"({\field{\*\fldinst HYPERLINK "t"}{\fldrslt n}{\field{\*\fldinst SYMBOLIC x}{\fldrslt h}}})",
         u"nh"},
        {"a link in a field's result",
         R"({\field{\*\fldinst SYMBOLIC x}{\fldrslt a{\field{\*\fldinst HYPERLINK "t"}{\fldrslt b}}c}})",
         u"abc"},
        {"a field's result in a link and past it",
         R"({\field{\*\fldinst HYPERLINK "t"}{\fldrslt a{\field{\*\fldinst SYMBOLIC x}{\fldrslt b}}}})"
         R"({\field{\*\fldinst SYMBOLIC y}{\fldrslt c}})",
         u"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(QByteArray("{\\rtf1 ") + c.rtf + "}", doc));
        EXPECT_EQ(rtftest::rawText(doc), QString::fromUtf16(c.shown));
        const QByteArray written = rtf::write(doc);
        QTextDocument again;
        ASSERT_TRUE(rtf::read(written, again));
        EXPECT_EQ(rtftest::rawText(again), QString::fromUtf16(c.shown)) << written.constData();
    }
}

TEST(RtfFields, MadeResultsAreNotText)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(
        R"({\rtf1 a {\field{\*\fldinst PAGE}{\fldrslt }} {\field{\*\fldinst PAGE}{\fldrslt 7}}})",
        doc));
    // "a " fills positions 0 and 1, the first field's made "1" is at 2, a space at 3 and the
    // second field's "7" at 4.
    EXPECT_TRUE(rtf::isGeneratedText(formatAt(doc, 2)));   // made up: no result in the file
    EXPECT_FALSE(rtf::isGeneratedText(formatAt(doc, 4)));  // the file's own result
}

TEST(RtfFields, CheckBoxShowsItsState)
{
    // The box's own state goes before its default: \ffres0 leaves it empty although \ffdefres1
    // would tick it.
    for (const auto& [ffres, checked] : {std::pair{"\\ffres25\\ffdefres1", true},
                                         {"\\ffres0\\ffdefres1", false},
                                         {"\\ffres1", true},
                                         {"", false}}) {
        SCOPED_TRACE(ffres);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(
            QByteArray(R"({\rtf1 {\field{\*\fldinst FORMCHECKBOX {\*\formfield{\fftype1)") + ffres +
                "}}}{\\fldrslt }}}",
            doc));
        const QTextCharFormat f = formatAt(doc, 0);
        ASSERT_TRUE(f.isImageFormat());
        EXPECT_EQ(f.toImageFormat().name(), checked ? QStringLiteral("qn-checkbox:checked")
                                                    : QStringLiteral("qn-checkbox:empty"));
    }
}

TEST(RtfFields, BookmarksNameTheirTextAndAreWrittenBack)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(
        R"({\rtf1 {\field{\*\fldinst HYPERLINK \\l "here"}{\fldrslt go}} x{\*\bkmkstart here}target{\*\bkmkend here}})",
        doc));
    // In "go xtarget" the link starts at 0 and the bookmarked word at 4. The "x" directly in front
    // of it makes a bookmark that starts too early visible in the text.
    EXPECT_EQ(rtftest::rawText(doc), QStringLiteral("go xtarget"));
    EXPECT_EQ(formatAt(doc, 0).anchorHref(), QStringLiteral("#here"));
    EXPECT_EQ(formatAt(doc, 4).anchorNames(), QStringList{"here"});
    QTextDocument again;
    ASSERT_TRUE(rtf::read(rtf::write(doc), again));
    EXPECT_EQ(formatAt(again, 4).anchorNames(), QStringList{"here"});
}
