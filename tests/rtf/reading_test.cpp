// Reading what other programs write: encodings, destinations, fields, formats, tables.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include "rtf/lengths.h"
#include "rtf/rtf.h"
#include "fixtures.h"

namespace {

// Feeds RTF strings to the reader and checks the text, formats, links and tables that come out.
// Cases that need nothing but the text are rows of one table, run by a parameterised test. The
// others fill a QTextDocument and ask formatAt() for the format at a character position; those
// positions count from the start of the text, so editing a test's RTF can shift them. Further
// tests insert into a document that already has text, refuse input that is not RTF, and decode
// plain text.
struct TextCase {
    // Becomes part of the test's name, for which GoogleTest takes letters, digits and underscores
    // and wants no duplicates.
    const char* name;
    // Ends at the first zero byte, so input that contains one cannot be a row here.
    const char* rtf;
    const char16_t* text;
};

const TextCase textCases[] = {
    {"ucSkipsItsFallback", R"({\rtf1 {\uc2\u228\'e8a}b\u8364?c\uc0\u8226 d})", u"äb€c•d"},
    {"ucFallbackEndsAtControlWord", R"({\rtf1 \u8226 \tab x})", u"•\tx"},
    {"negativeUnicode", R"({\rtf1 \u-3913?})", u"\uF0B7"},
    {"hexInCp1252", R"({\rtf1\ansi \'93hi\'94 caf\'e9})", u"“hi” café"},
    {"hexInAnsiCpg1250", R"({\rtf1\ansi\ansicpg1250 \'b9\'9c})", u"ąś"},
    {"hexInCp1251Font",
     R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}})"
     R"(\f1 \'cf\'f0\'e8\f0 \'e9})",
     u"Приé"},
    {"doubleByteFont", R"({\rtf1{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0 \'93\'fa\'96\'7b})",
     u"日本"},
    {"hexLineEndsBreakTheLine", R"({\rtf1 foo\'0dbar\'0abaz})", u"foo\u2028bar\u2028baz"},
    {"trailByteThatIsABrace",  // Shift-JIS "マ" is 83 7D: its trail byte is `}`
     "{\\rtf1\\ansi\\ansicpg932 \\'83}\\'8a}", u"\u30DE\u7B20"},
    {"trailByteThatIsABackslash",  // "ソ" is 83 5C, after a raw lead byte too
     "{\\rtf1\\ansi\\ansicpg932 \\'83\\x\x83\\}", u"\u30BDx\u30BD"},
    {"trailByteInASkippedGroup",  // a list's name "к" is 84 7B: its `{` opens no group
     "{\\rtf1\\ansi\\ansicpg932 {\\*\\listname \\'84{}x}", u"x"},
    {"trailByteInAFontCharset",  // Big5 "許" is B3 5C
     R"({\rtf1{\fonttbl{\f1\fcharset136 PMingLiU;}}\f1 \'b3\a\'b3\'5c})", u"\u8A31a\u8A31"},
    {"symbolFontBullet", R"({\rtf1{\fonttbl{\f3\fcharset2 Symbol;}}{\f3 \'b7 a}})", u"• α"},
    {"invalidCodePage", R"({\rtf1\ansi\ansicpg99999 caf\'e9})", u"café"},
    {"binDataIsSkipped", "{\\rtf1 x{\\*\\bindata\\bin5 }{\\}\\}y\\bin2 {}z}", u"xyz"},
    {"unknownStarredDestination", R"({\rtf1 a{\*\unknownthing hidden {nested} text}b})", u"ab"},
    {"unknownWordIgnored", R"({\rtf1 a\unknownword b})", u"ab"},
    {"skippedDestinations",
     R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s1 Heading;}})"
     R"({\info{\title T}}{\header h}{\*\generator g;}text})",
     u"text"},
    {"specialCharacters",
     R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\~\_\tab\{\}\\})",
     u"—–•‘’“”\u00A0\u2011\t{}\\"},
    {"paragraphsAndLines", "{\\rtf1 a\\par b\\line c\\\nd}", u"a\nb\u2028c\nd"},
    {"hiddenTextIsHidden", R"({\rtf1 shown{\v  hidden} again})", u"shown again"},
    {"footnoteMark", R"({\rtf1 text\chftn{\footnote \chftn note} more})", u"text1 more"},
    {"footnoteWithoutMarkIsNumbered", R"({\rtf1 a{\footnote x}b{\footnote y}c})", u"a1b2c"},
    {"markWithoutNote", R"({\rtf1 a\chftn b})", u"a1b"},
    {"listFallbackText", R"({\rtf1{\listtext \'95\tab}item})", u"•\titem"},
    {"nestedGroupsRestoreDestination", R"({\rtf1 {{{\*\x {{a}}}b}c}d})", u"bcd"},
    {"endsWhereTheDocumentCloses", R"({\rtf1 a}b)", u"a"},
};

// Holds no state of its own; it ties the rows to the test below.
class RtfReadText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfReadText, GivesTheText)
{
    EXPECT_EQ(rtftest::textOf(GetParam().rtf), QString::fromUtf16(GetParam().text));
}

// Without the lambda the cases would be numbered, and a failure would not say which row it comes
// from.
INSTANTIATE_TEST_SUITE_P(Cases, RtfReadText, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The format of the character at `pos` of `doc`.
QTextCharFormat formatAt(QTextDocument& doc, int pos)
{
    QTextCursor c(&doc);
    // A cursor reports the format of the character before it, hence the position one further on.
    c.setPosition(pos + 1);
    return c.charFormat();
}

}  // namespace

TEST(RtfRead, NestedGroupsRestoreCharacterFormats)
{
    QTextDocument doc;
    // \fs counts half points, so \fs20 is 10 pt and \fs36 is 18. The colour table starts with an
    // empty entry, number 0, which makes \cf1 red and \highlight2 blue.
    ASSERT_TRUE(
        rtf::read(R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}})"
                  R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
                  R"(\f0\fs20 {\b B{\i I{\ul\cf1 U}}}P{\f1\fs36\strike S}{\super 2}{\sub 3})"
                  R"({\highlight2 H}{\scaps C}})",
                  doc));
    // Each letter stands for one run, and the positions below rely on exactly this text.
    ASSERT_EQ(doc.toPlainText(), QStringLiteral("BIUPS23HC"));
    const QTextCharFormat b = formatAt(doc, 0), i = formatAt(doc, 1), u = formatAt(doc, 2),
                          p = formatAt(doc, 3), s = formatAt(doc, 4), sup = formatAt(doc, 5),
                          sub = formatAt(doc, 6), h = formatAt(doc, 7), c = formatAt(doc, 8);
    EXPECT_EQ(b.fontWeight(), QFont::Bold);
    EXPECT_FALSE(b.fontItalic());
    EXPECT_TRUE(i.fontItalic() && i.fontWeight() == QFont::Bold);
    EXPECT_TRUE(u.fontUnderline());
    EXPECT_EQ(u.foreground().color(), QColor(255, 0, 0));
    // P comes after three nested groups have closed: bold, italic, underline and colour must be
    // gone, while \f0 and \fs20, set outside those groups, still hold.
    EXPECT_EQ(p.fontWeight(), QFont::Normal);
    EXPECT_FALSE(p.fontItalic() || p.fontUnderline());
    // No brush means that no colour is stated, which is not the same as black.
    EXPECT_EQ(p.foreground().style(), Qt::NoBrush);
    EXPECT_EQ(p.fontPointSize(), 10.0);
    EXPECT_EQ(p.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(s.fontPointSize(), 18.0);
    EXPECT_EQ(s.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});
    EXPECT_TRUE(s.fontStrikeOut());
    EXPECT_EQ(sup.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(sub.verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(h.background().color(), QColor(0, 0, 255));
    EXPECT_EQ(c.fontCapitalization(), QFont::SmallCaps);
}

TEST(RtfRead, ParagraphFormats)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(R"({\rtf1\pard\qc\li720\ri360\fi-180\sb240\sa120 centred\par)"
                          R"(\pard\qr right\par\pard\qj\sl360\slmult1 justified})",
                          doc));
    // The last paragraph has no \par, and its end must not add an empty fourth one.
    ASSERT_EQ(doc.blockCount(), 3);
    const QTextBlockFormat c = doc.begin().blockFormat();
    // The mask leaves out vertical flags, which may be set in the same value.
    EXPECT_EQ(c.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Lengths are layout pixels, converted in one place (rtf/lengths.h).
    EXPECT_DOUBLE_EQ(c.leftMargin(), rtf::pixelsFromTwips(720));
    EXPECT_DOUBLE_EQ(c.rightMargin(), rtf::pixelsFromTwips(360));
    EXPECT_DOUBLE_EQ(c.textIndent(), rtf::pixelsFromTwips(-180));
    EXPECT_DOUBLE_EQ(c.topMargin(), rtf::pixelsFromTwips(240));
    EXPECT_DOUBLE_EQ(c.bottomMargin(), rtf::pixelsFromTwips(120));
    EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    const QTextBlockFormat j = doc.lastBlock().blockFormat();
    EXPECT_EQ(j.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_EQ(j.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    // With \slmult1 the spacing is in 240ths of a single line: 360 / 240 = 1.5, or 150 percent.
    EXPECT_EQ(j.lineHeight(), 150.0);
}

// Paragraphs and runs go into the document in batches; each keeps its own format however the
// formats alternate, empty paragraphs included.
TEST(RtfRead, AlternatingFormatsStayWithTheirParagraphsAndRuns)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(R"({\rtf1\pard\qc a{\b b}\par\pard c\par{\b\par}\pard\qc{\b d}e\par)"
                          R"(\par\pard\qr f{\i g}h})",
                          doc));
    ASSERT_EQ(rtftest::rawText(doc), QStringLiteral("ab\nc\n\nde\n\nfgh"));
    // Alignment lasts until the next \pard. The third paragraph is just {\b\par} and stays left
    // like c before it; the fifth is the empty one after e and stays centred.
    const Qt::Alignment aligns[] = {Qt::AlignHCenter, Qt::AlignLeft,    Qt::AlignLeft,
                                    Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight};
    int n = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next(), ++n) {
        SCOPED_TRACE(n);
        // Stops before aligns is read past its end; the check after the loop catches too few
        // paragraphs.
        ASSERT_LT(n, 6);
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, aligns[n]);
    }
    EXPECT_EQ(n, 6);
    const char* const bold = "0100011000";  // a b ¶ c ¶ ¶ d e ¶ ¶: a mark as its \par
    // Ten positions reach up to the mark before f. The third 1 in the string is position 6, the d,
    // and the one before it the bold \par that forms the third paragraph.
    for (int pos = 0; pos < 10; ++pos) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(formatAt(doc, pos).fontWeight() == QFont::Bold, bold[pos] == '1');
    }
    // f, g and h are at 10, 11 and 12, behind the last paragraph mark.
    EXPECT_TRUE(formatAt(doc, 11).fontItalic());
    EXPECT_FALSE(formatAt(doc, 10).fontItalic() || formatAt(doc, 12).fontItalic());
}

// A character state met again after the font table changed gets the new table's font.
TEST(RtfRead, FormatsFollowATableThatComesLate)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(R"({\rtf1\f0 a{\fonttbl{\f0 Courier New;}}\f0 b})", doc));
    // At this point \f0 has no entry yet, so the character gets no family at all.
    EXPECT_TRUE(formatAt(doc, 0).fontFamilies().toStringList().isEmpty());
    EXPECT_EQ(formatAt(doc, 1).fontFamilies().toStringList(), QStringList{"Courier New"});
}

TEST(RtfRead, HyperlinkFieldsGiveTheirResultWithTheLink)
{
    QTextDocument doc;
    // The fields differ in form: the first instruction sits in a group of its own and has more
    // quoted text after the address, which must not end up in the link. The second escapes its
    // backslash, so that the instruction reads \l "mark", a place in the same document.
    ASSERT_TRUE(rtf::read(
        R"({\rtf1 see {\field{\*\fldinst{HYPERLINK "http://example.org/a?b=1" \o "tip"}})"
        R"({\fldrslt{\ul pandoc}}} and {\field{\*\fldinst HYPERLINK \\l "mark"}{\fldrslt here}})"
        R"( {\field{\*\fldinst PAGE}{\fldrslt 7}}.})",
        doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("see pandoc and here 7."));
    EXPECT_EQ(formatAt(doc, 4).anchorHref(), QStringLiteral("http://example.org/a?b=1"));
    EXPECT_TRUE(formatAt(doc, 4).fontUnderline());
    // "see pandoc and " has 15 characters, so position 15 is the h of "here". A link to a bookmark
    // becomes a fragment address with a #.
    EXPECT_EQ(formatAt(doc, 15).anchorHref(), QStringLiteral("#mark"));
    EXPECT_FALSE(formatAt(doc, 11).isAnchor());  // " and " is outside the links
    EXPECT_FALSE(formatAt(doc, 20).isAnchor());  // PAGE is no link
}

TEST(RtfRead, TablesBecomeTables)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(R"({\rtf1 before\par\trowd\cellx1440\cellx4320)"
                          R"(\pard\intbl A\cell B1\par B2\cell\row)"
                          R"(\trowd\cellx1440\cellx4320\pard\intbl C\cell\cell\row\pard after})",
                          doc));
    QTextTable* table = nullptr;
    // Looks through the direct children of the root frame, so a table nested in a cell would not
    // be found here.
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) table = t;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    // Selects from the first to the last position of the cell. selectedText() gives a paragraph
    // break as U+2029, which is why B1 and B2 are joined by one.
    const auto cellText = [&](int r, int c) {
        QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
        cur.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
        return cur.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), QStringLiteral("A"));
    EXPECT_EQ(cellText(0, 1), QStringLiteral("B1\u2029B2"));
    EXPECT_EQ(cellText(1, 0), QStringLiteral("C"));
    // The second \cell of the row follows the first at once; the empty cell still has to exist.
    EXPECT_EQ(cellText(1, 1), QString());
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), rtf::pixelsFromTwips(1440));
    // \cellx states the right edge of a cell, not its width: 4320 - 1440 = 2880.
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), rtf::pixelsFromTwips(2880));
    EXPECT_EQ(doc.begin().text(), QStringLiteral("before"));
    EXPECT_EQ(doc.lastBlock().text(), QStringLiteral("after"));
}

TEST(RtfRead, RowWithMoreCellsThanDefinedGrowsTheTable)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(R"({\rtf1\trowd\cellx1000\pard\intbl A\cell B\cell\row})", doc));
    // value(0) gives a null pointer when there are no frames, and the cast passes it on, so a
    // missing table fails the assertion and does not crash.
    auto* table = qobject_cast<QTextTable*>(doc.rootFrame()->childFrames().value(0));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 2);
    // The new column takes the width of the last one.
    const QByteArray out = rtf::write(doc);
    EXPECT_NE(out.indexOf("\\cellx1000"), -1);
    // Edges add up along the row: 1000 for the first cell and 1000 more for the added one.
    EXPECT_NE(out.indexOf("\\cellx2000"), -1) << out.toStdString();
}

TEST(RtfRead, PasteInsertsAtTheCursorAsOneUndoStep)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("start end"));
    QTextCursor cursor(&doc);
    // Position 6 is behind "start ", right before "end".
    cursor.setPosition(6);
    ASSERT_TRUE(rtf::insert(R"({\rtf1 {\b bold}\par new })", cursor));
    // The last paragraph of the inserted text has no \par, so it joins what stood behind the
    // cursor: "new " and "end" share a line.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("start bold\nnew end"));
    // setPlainText() clears the undo history, so this single undo has only the insertion to take
    // back, and it must take back all of it.
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("start end"));
}

TEST(RtfRead, PastedTableSplitsTheParagraphWithoutEmptyOnes)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("start end"));
    QTextCursor cursor(&doc);
    cursor.setPosition(6);
    ASSERT_TRUE(rtf::insert(
        R"({\rtf1 x\par\trowd\cellx1000\cellx2000\intbl A\cell B\cell\row\pard y})", cursor));
    // The table's cell borders come out as line breaks in plain text, one before each cell and one
    // at the end. An empty paragraph before or after the table would add another break.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("start x\nA\nB\nyend"));
}

TEST(RtfRead, NotRtfIsRefusedWithAReason)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("kept"));
    QString error;
    EXPECT_FALSE(rtf::read("plain text", doc, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not RTF")));
    // A refused read must leave the document's content alone, so the input has to be checked
    // before anything is cleared.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("kept"));
}

TEST(RtfPlainText, Utf8ElseWindows1252)
{
    EXPECT_EQ(rtf::decodePlainText("caf\xc3\xa9"), QStringLiteral("café"));
    // E9 followed by a space is not valid UTF-8, so the whole text is taken as Windows-1252, where
    // 80 is the euro sign.
    EXPECT_EQ(rtf::decodePlainText("caf\xe9 \x80"), QStringLiteral("café €"));
}
