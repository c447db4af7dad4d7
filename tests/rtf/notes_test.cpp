// Notes, headers and footers: kept with the document, not part of its text, and written back
// so that the file read again (by us or another reader) holds them as they were.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "rtf/extras.h"
#include "rtf/rtf.h"
#include "fixtures.h"

namespace {

// The header, the footer and the note each hold exactly one word to check later, "red" or "mono",
// in a colour or font named by its table index. The note has \chftn twice: as the mark in the body
// and again inside the note.
const char kDocument[] =
    R"({\rtf1\ansi{\fonttbl{\f0 Times New Roman;}{\f3 Courier New;}})"
    R"({\colortbl;\red255\green0\blue0;}\titlepg)"
    R"({\headerf\pard First {\cf1 red}\par}{\footer\pard Foot {\f3 mono}\par})"
    R"(\pard Body{\super\chftn}{\footnote\pard\plain{\super\chftn} Note {\b bold} {\f3 mono}\par} end.\par})";

// The note groups of `doc`'s marks, in order.
QList<QByteArray> noteGroups(const QTextDocument& doc)
{
    // Each note's RTF travels as a property on the character format of its mark, so walking the
    // fragments in document order finds the notes in order. Fragments without the property give an
    // empty array and are passed over.
    QList<QByteArray> groups;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QByteArray g =
                    it.fragment().charFormat().property(rtf::NoteGroupProperty).toByteArray();
                !g.isEmpty())
                groups << g;
    return groups;
}

}  // namespace

TEST(RtfNotes, NoteMarkShowsItsNumberAndKeepsTheNote)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(kDocument, doc));
    // The note, header and footer add nothing to the text but the mark's number, and the last \par
    // leaves an empty paragraph at the end.
    EXPECT_EQ(rtftest::rawText(doc), QStringLiteral("Body1 end.\n"));
    QTextCursor mark(&doc);
    // "Body" is 0 to 3 and the mark is at 4; the cursor stands behind it to get its format.
    mark.setPosition(5);
    const QTextCharFormat f = mark.charFormat();
    EXPECT_TRUE(rtf::isGeneratedText(f));
    EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // Plain text of the note, without the formatting and without the number that its own \chftn
    // would show.
    EXPECT_EQ(f.stringProperty(rtf::NoteTextProperty), QStringLiteral("Note bold mono"));
    EXPECT_EQ(f.toolTip(), QStringLiteral("Note bold mono"));
    const rtf::DocumentExtras extras = rtf::extrasOf(doc);
    ASSERT_EQ(extras.pageParts.size(), 2);
    EXPECT_EQ(extras.pageParts[0].kind, "headerf");
    EXPECT_EQ(extras.pageParts[1].kind, "footer");
    EXPECT_TRUE(extras.titlePage);
}

TEST(RtfNotes, WrittenBackTheyReadTheSameInTheWritersFonts)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(kDocument, doc));
    const QByteArray written = rtf::write(doc);
    EXPECT_TRUE(written.contains("\\titlepg")) << written.constData();
    EXPECT_TRUE(written.contains("\\chftn}{\\footnote")) << written.constData();
    QTextDocument again;
    ASSERT_TRUE(rtf::read(written, again));
    EXPECT_EQ(rtftest::rawText(again), rtftest::rawText(doc));
    ASSERT_EQ(noteGroups(again).size(), 1);
    const rtf::DocumentExtras extras = rtf::extrasOf(again);
    ASSERT_EQ(extras.pageParts.size(), 2);
    // The groups name the writer's fonts and colours: shown on their own, they look the same.
    for (const QByteArray& group :
         {noteGroups(again)[0], extras.pageParts[0].group, extras.pageParts[1].group}) {
        SCOPED_TRACE(group.constData());
        QTextDocument part;
        // A group on its own holds only indexes into the font and colour tables, so the extras are
        // passed along to make a document that can be read by itself.
        ASSERT_TRUE(rtf::read(rtf::standaloneRtf(extras, rtf::groupContent(group)), part));
        int checked = 0;
        for (QTextBlock b = part.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (frag.text().contains(u"mono")) {
                    EXPECT_EQ(frag.charFormat().fontFamilies().toStringList().value(0),
                              "Courier New");
                    ++checked;
                }
                if (frag.text().contains(u"red")) {
                    EXPECT_EQ(frag.charFormat().foreground().color(), QColor(Qt::red));
                    ++checked;
                }
            }
        // Without this count a group that had lost its "mono" or "red" would pass, because the
        // checks in the loop would never run.
        EXPECT_EQ(checked, 1);
    }
}

TEST(RtfNotes, ACopiedRangeTakesItsNotesButNotTheHeaders)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(kDocument, doc));
    // The note hangs on the mark's character format and so comes with any range that holds the
    // mark, whereas headers and footers belong to the whole document and stay behind.
    const QByteArray part = rtf::write(doc, 0, 6);  // "Body" and the mark
    EXPECT_TRUE(part.contains("{\\footnote")) << part.constData();
    EXPECT_FALSE(part.contains("{\\header")) << part.constData();
    EXPECT_FALSE(part.contains("{\\footer")) << part.constData();
}
