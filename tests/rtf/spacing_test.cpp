// Space between paragraphs of one style (\contextualspace): left out where a neighbour is of
// the paragraph's style, kept where it is not, and written back as the file gave it.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "rtf/lengths.h"
#include "rtf/rtf.h"

namespace {

struct SpacingCase {
    const char* name;
    const char* body;
    // Each paragraph's space before and after as shown, in twips, "before/after" joined by
    // spaces.
    const char* shown;
};

const SpacingCase spacingCases[] = {
    // The first keeps its space before, the last its space after (the next is another style).
    {"runOfOneStyle",
     R"(\pard\s1\sb200\sa400\contextualspace a\par\pard\s1\sb200\sa400\contextualspace b\par)"
     R"(\pard\s1\sb200\sa400\contextualspace c\par\pard\sb200 d\par)",
     "200/0 0/0 0/400 200/0"},
    {"otherStylesKeepTheirSpace",
     R"(\pard\s1\sa400\contextualspace a\par\pard\s2\sa400\contextualspace b\par)"
     R"(\pard\sa400\contextualspace c\par)",
     "0/400 0/400 0/400"},
    // Only a paragraph that has it leaves its space out; normal paragraphs are one style.
    {"onlyWhereGiven",
     R"(\pard\sa400 a\par\pard\sb300\sa400\contextualspace b\par\pard\sb300 c\par)",
     "0/400 0/0 300/0"},
    // Paragraphs in two cells are no neighbours.
    {"cellsApart",
     R"(\trowd\cellx2000\cellx4000\pard\intbl\s1\sa400\contextualspace a\cell)"
     R"(\pard\intbl\s1\sb400\contextualspace b\cell\row\pard\s1\sb400\contextualspace c\par)",
     "0/400 400/0 400/0"},
};

QString shown(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid() && b.next().isValid(); b = b.next()) {
        if (b.text().isEmpty()) continue;  // a table's or the document's own
        const QTextBlockFormat f = b.blockFormat();
        out << QStringLiteral("%1/%2")
                   .arg(qRound(rtf::twipsFromPixels(f.topMargin())))
                   .arg(qRound(rtf::twipsFromPixels(f.bottomMargin())));
    }
    return out.join(u' ');
}

}  // namespace

TEST(ContextualSpace, LeftOutBetweenParagraphsOfOneStyleAndWrittenBack)
{
    for (const SpacingCase& c : spacingCases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(QByteArray("{\\rtf1\\ansi ") + c.body + "}", doc));
        EXPECT_EQ(shown(doc).toStdString(), c.shown);
        // Written back with the space the file gives, each paragraph's style and the word.
        const QByteArray written = rtf::write(doc);
        EXPECT_TRUE(written.contains("\\sa400\\s1\\contextualspace") ||
                    written.contains("\\sa400\\contextualspace"))
            << written.constData();
        EXPECT_TRUE(written.contains("{\\stylesheet")) << written.constData();
        QTextDocument again;
        ASSERT_TRUE(rtf::read(written, again));
        EXPECT_EQ(shown(again).toStdString(), c.shown) << written.constData();
        EXPECT_EQ(rtf::write(again), written);
    }
}

// A paragraph the editor gives a space of its own writes that one.
TEST(ContextualSpace, ASpaceSetSinceIsWritten)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(R"({\rtf1\ansi\pard\s1\sa400\contextualspace a\par)"
                          R"(\pard\s1\sa400\contextualspace b\par})",
                          doc));
    QTextCursor cursor(doc.begin());
    QTextBlockFormat f = cursor.blockFormat();
    EXPECT_EQ(f.bottomMargin(), 0);
    f.setBottomMargin(rtf::pixelsFromTwips(100));
    cursor.setBlockFormat(f);
    const QByteArray written = rtf::write(doc);
    EXPECT_TRUE(written.contains("\\sa100\\s1\\contextualspace")) << written.constData();
}

// A document without the word saves as it did: no style sheet, no style numbers.
TEST(ContextualSpace, OtherDocumentsGainNoStyles)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(R"({\rtf1\ansi{\stylesheet{\s1 Heading;}}\pard\s1 a\par})", doc));
    const QByteArray written = rtf::write(doc);
    EXPECT_FALSE(written.contains("stylesheet")) << written.constData();
    EXPECT_FALSE(written.contains("\\s1")) << written.constData();
}

// Pasted, the paragraphs leave it out too, and one undo takes the paste back whole.
TEST(ContextualSpace, PastedParagraphsLeaveItOutInOneStep)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("before"));
    cursor.insertBlock();
    ASSERT_TRUE(rtf::insert(R"({\rtf1\ansi\pard\s1\sa400\contextualspace a\par)"
                            R"(\pard\s1\sa400\contextualspace b\par})",
                            cursor));
    const QTextBlock a = doc.findBlock(doc.toPlainText().indexOf(u'a'));
    ASSERT_EQ(a.text(), QStringLiteral("a"));
    EXPECT_EQ(a.blockFormat().bottomMargin(), 0);
    EXPECT_EQ(a.next().blockFormat().bottomMargin(), rtf::pixelsFromTwips(400));
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("before\n"));
}
