// Broken and hostile input loads what it holds, without a crash, a hang or unbounded memory.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "rtf/limits.h"
#include "rtf/rtf.h"
#include "fixtures.h"

namespace {

// One input and a piece of the text that must survive it. The check looks for mustHold anywhere in
// the loaded text, so a case says nothing about what else the reader keeps.
struct BrokenCase {
    const char* name;
    // A byte array rather than a C string, because some inputs hold NUL bytes, at which a C string
    // would end.
    QByteArray rtf;
    const char* mustHold;  // text (UTF-8) the document must contain
};

QByteArray repeated(const char* piece, int times) { return QByteArray(piece).repeated(times); }

std::vector<BrokenCase> brokenCases()
{
    // Inputs with NULs are joined from arrays of stated length, as a plain literal converts only
    // up to its first NUL. In charactersTheDocumentReserves the numbers are signed 16-bit: -4 is
    // U+FFFC, -560 is 65536 - 560 = U+FDD0 and -559 is U+FDD1, with which the document marks
    // objects, frames and table cells. They must vanish, while 8233 (U+2029) must come out as a
    // line separator, not as a new paragraph. A textBoxesInTextBoxes piece opens three groups,
    // hence three closing braces for each.
    return {
        {"truncated", "{\\rtf1 {\\b abc", "abc"},
        {"truncatedInControlWord", "{\\rtf1 abc\\pa", "abc"},
        {"truncatedInHex", "{\\rtf1 abc\\'e", "abc"},
        {"truncatedPicture", "{\\rtf1 abc{\\pict\\pngblip 89504e470d0a", "abc"},
        {"truncatedObject", "{\\rtf1 abc{\\object{\\*\\objdata 0102", "abc"},
        {"unbalanced", "{\\rtf1 a}}}}b", "a"},
        {"binFarBeyondTheFile", "{\\rtf1 abc\\bin2000000000 xyz}", "abc"},
        {"negativeBin", "{\\rtf1 abc\\bin-5 xyz}", "xyz"},
        {"hugeUnicodeSkip", "{\\rtf1 \\uc2000000000\\u1234 abc}", ""},
        {"nestedGroups", "{\\rtf1 " + repeated("{", 300000) + "deep" + repeated("}", 300000) + "}",
         "deep"},
        {"unclosedNestedGroups", "{\\rtf1 " + repeated("{\\b ", 300000) + "deep", "deep"},
        {"nestedStarDestinations", "{\\rtf1 x" + repeated("{\\*\\q ", 300000) + "}", "x"},
        {"absurdSizes",
         "{\\rtf1 \\fs2147483647 a\\fs-5 b\\li99999999999\\fi-2147483648\\sb2147483647 c"
         "\\sl-2147483648 d\\par}",
         "abcd"},
        {"absurdPicture",
         "{\\rtf1 {\\pict\\pngblip\\picw2147483647\\pich2147483647\\picwgoal2147483647"
         "\\pichgoal2147483647\\picscalex2147483647 89504e47}x}",
         "x"},
        {"absurdObject", "{\\rtf1 {\\object\\objw2147483647\\objh-1}x}", "x"},
        {"invalidCodePages",
         "{\\rtf1\\ansicpg-1{\\fonttbl{\\f0\\cpg0 A;}{\\f1\\fcharset999 B;}}\\f1\\'e9\\f7\\'e9x}",
         "x"},
        {"deepTables",
         "{\\rtf1\\trowd\\cellx100 " + repeated("\\pard\\intbl\\itap99999 a\\nestcell", 1000) +
             "\\row x}",
         "x"},
        {"wideRow",
         "{\\rtf1\\trowd" + repeated("\\cellx100", 5000) + "\\intbl" + repeated("c\\cell", 5000) +
             "\\row x}",
         "x"},
        {"cellsWithoutRows", "{\\rtf1 \\cell\\cell\\row\\nestrow\\nestcell x}", "x"},
        {"manyFields", "{\\rtf1 " + repeated("{\\field{\\*\\fldinst HYPERLINK ", 100000) + "x}",
         ""},
        {"binaryGarbage", QByteArray("{\\rtf1 ") + QByteArray(4096, '\0') + "\xff\xfe\\\\\\'zz x}",
         "x"},
        {"controlCharacters", QByteArray("{\\rtf1 a\x7f\x01", 10) + QByteArray(3, '\0') + "b}",
         "ab"},
        {"charactersTheDocumentReserves", "{\\rtf1 a\\u-4?\\u-560?\\u-559?\\u8233?b}", "a\u2028b"},
        {"onlyTheMagic", "{\\rtf", ""},
        {"textBoxesInTextBoxes",
         "{\\rtf1 " + repeated("{\\shp{\\*\\shpinst{\\shptxt a", 3000) + repeated("}}}", 3000) +
             "x}",
         "x"},
        {"notesInNotesAndOrphanMarks",
         "{\\rtf1 " + repeated("{\\footnote\\chftn ", 3000) + "x" + repeated("}", 3000) +
             "\\chftn\\chftn y}",
         "y"},
        {"listsWithoutTables",
         "{\\rtf1 \\ls7\\ilvl99 a{\\*\\pn\\pnlvl999\\pnstart-5{\\pntxta .}}b"
         "{\\*\\listoverridetable{\\listoverride\\ls1}}\\ls1 c\\par}",
         "abc"},
        {"cellInAListTextAfterTheParagraphStarted", "{\\rtf1 a{\\listtext{\\cell}1.}b\\par}", "ab"},
    };
}

}  // namespace

// Each input goes through two stages: it must load, with read returning true however broken it is,
// and what was loaded must then survive a write and a second read. No timer is set here, so a hang
// shows as a test that does not end.
TEST(RtfMalformed, LoadsWhatItHolds)
{
    for (const BrokenCase& c : brokenCases()) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc));
        // rawText is needed because toPlainText would turn a line separator into a newline and
        // hide what the reserved characters' case looks for.
        EXPECT_TRUE(rtftest::rawText(doc).contains(QString::fromUtf8(c.mustHold)))
            << rtftest::rawText(doc).left(200).toStdString();
        // What was loaded can be saved and loaded again to the same text.
        QTextDocument back;
        ASSERT_TRUE(rtf::read(rtf::write(doc), back));
        // Compared with the first load, not with mustHold, so that text the writer adds or drops
        // is noticed too.
        EXPECT_EQ(rtftest::rawText(back), rtftest::rawText(doc));
    }
}

// Qt's layout time doubles with each level of nested tables: deeper levels go into the deepest
// table allowed, their text kept in its innermost cell.
TEST(RtfMalformed, TablesNestNoDeeperThanTheLimit)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read("{\\rtf1 \\pard\\intbl\\itap16 x\\nestcell{\\*\\nesttableprops\\trowd"
                          "\\cellx100\\nestrow}\\row}",
                          doc));
    QTextCursor at(&doc);
    // rawText swaps characters one for one and keeps the tables' own marks, so an index into it is
    // also a position in the document.
    at.setPosition(rtftest::rawText(doc).indexOf(u'x'));
    ASSERT_GE(at.position(), 0);
    int depth = 0;
    // Climbs from the innermost frame around the x to the root, counting tables and passing over
    // other frames.
    for (QTextFrame* frame = at.currentFrame(); frame != doc.rootFrame();
         frame = frame->parentFrame())
        depth += qobject_cast<QTextTable*>(frame) ? 1 : 0;
    EXPECT_EQ(depth, rtf::limits::kMaxTableDepth);
}

// A file of more paragraphs than a document can hold is refused before anything is read, with
// the limit in the reason, and the document keeps what it held.
TEST(RtfMalformed, TooManyParagraphsAreRefused)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("kept"));
    QString error;
    // As many \par as the limit, and the \sect added below ends one more paragraph, so the input
    // goes just past what is allowed.
    const QByteArray marks = QByteArray("\\par").repeated(rtf::limits::kMaxParagraphs);
    EXPECT_FALSE(rtf::read("{\\rtf1 " + marks + "\\sect}", doc, {}, &error));
    // The reason shows the limit as the default locale writes it, digit grouping included, so the
    // test formats the number the same way.
    EXPECT_TRUE(error.contains(QLocale().toString(rtf::limits::kMaxParagraphs)))
        << error.toStdString();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("kept"));
}
