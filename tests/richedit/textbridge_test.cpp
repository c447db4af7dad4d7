// The commands' view of the text: selected text as UTF-8 and replacement from bytes, which
// one undo takes back completely.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextFrame>
#include <QTextTable>

#include "fixtures.h"
#include "richedit/richtextedit.h"
#include "rtf/rtf.h"

namespace richedit::test {
namespace {

// Three paragraphs: non-ASCII with a tab and a no-break space, a bold word around a picture,
// and a two-cell table.
void fillMixedDocument(RichTextEdit& edit)
{
    QTextCursor cursor(edit.document());
    cursor.insertText(QString::fromUtf8("Grüße\tan\u00A0alle"));
    cursor.insertBlock();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("x", bold);
    insertImage(cursor, redSquare());
    cursor.insertText(QString::fromUtf8("y€"), bold);
    cursor.insertBlock();
    // The table is inserted at the empty third paragraph, which stays in front of it, and a
    // further paragraph follows it. This is why the selected text has an empty line before "c1".
    QTextTable* table = cursor.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText("c1");
    table->cellAt(0, 1).firstCursorPosition().insertText(QString::fromUtf8("日本"));
    // insertTable leaves the cursor in the first cell, so without this move "end" would land in
    // that cell and not in the paragraph after the table.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("end");
}

TEST(TextBridge, SelectedTextIsUtf8WithParagraphsTabsAndNoBreakSpacesButNoPictures)
{
    RichTextEdit edit;
    fillMixedDocument(edit);
    edit.selectAll();
    // Every block is a paragraph: the empty one in which the table went, and each cell.
    EXPECT_EQ(edit.selectedTextUtf8(), QByteArray("Grüße\tan\u00A0alle\nxy€\n\nc1\n日本\nend"));
    // The same text derived from the document's blocks, so the literal above and the fixture's
    // view of the paragraphs must agree once the picture's placeholder character is taken out.
    EXPECT_EQ(
        edit.selectedTextUtf8(),
        blockTexts(*edit.document()).join('\n').remove(QChar::ObjectReplacementCharacter).toUtf8());
}

TEST(TextBridge, ListNumbersAreNotPartOfTheText)
{
    RichTextEdit edit;
    // Both paragraphs use list override 1, so the reader puts a generated number in front of each.
    // The selection covers those numbers too, and they have to be left out of the result.
    ASSERT_TRUE(rtf::read(
        R"({\rtf1{\*\listtable{\list{\listlevel{\leveltext\'02\'00.;}}\listid1}})"
        R"({\*\listoverridetable{\listoverride\listid1\ls1}}\pard\ls1 one\par\pard\ls1 two})",
        *edit.document()));
    edit.selectAll();
    EXPECT_EQ(edit.selectedTextUtf8(), QByteArray("one\ntwo"));
}

TEST(TextBridge, TextTypedBeforeAListNumberIsText)
{
    RichTextEdit edit;
    ASSERT_TRUE(rtf::read(R"({\rtf1{\*\listtable{\list{\listlevel{\leveltext\'02\'00.;}}\listid1}})"
                          R"({\*\listoverridetable{\listoverride\listid1\ls1}}\pard\ls1 one})",
                          *edit.document()));
    // Position 0 is in front of the generated number. At the start of a non-empty block Qt gives
    // the cursor the format of the character after it, here the number's, so typed text must not
    // keep the mark that leaves numbers out.
    QTextCursor start(edit.document());
    edit.setTextCursor(start);
    QTest::keyClicks(&edit, "new ");
    edit.selectAll();
    EXPECT_EQ(edit.selectedTextUtf8(), QByteArray("new one"));
}

TEST(TextBridge, SelectedTextOfAPartialSelection)
{
    RichTextEdit edit;
    edit.setPlainText("one\ntwo\nthree");
    QTextCursor cursor = edit.textCursor();
    // Positions count each paragraph end as one character: "one" is 0 to 2, its end 3, "two" 4 to
    // 6, its end 7. From 2 up to 9 is therefore "e", a break, "two", a break and "t".
    cursor.setPosition(2);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    EXPECT_EQ(edit.selectedTextUtf8(), QByteArray("e\ntwo\nt"));
}

struct ReplaceCase {
    const char* name;
    // Held with its length, because one case contains a zero byte at which a plain C string would
    // end.
    QByteArray bytes;
    QStringList paragraphs;
};

TEST(TextBridge, ReplaceWithBytesAndOneUndoRestoresTheDocumentExactly)
{
    // CR LF is one break, while a lone CR or LF is a break of its own, and a break at the end
    // opens a last empty paragraph. E2 82 is a cut-off three-byte sequence and gives two
    // replacement characters, one for each byte. Text stops at a zero byte, and hex digits stay
    // ordinary text.
    const ReplaceCase cases[] = {
        {"crlf", "a\r\nb", {"a", "b"}},
        {"cr and lf", "a\rb\nc", {"a", "b", "c"}},
        {"blank lines", "a\r\n\r\nb\n", {"a", "", "b", ""}},
        {"invalid utf-8, each bad byte",
         "a\xFFz\xE2\x82",
         {QString::fromUtf8("a\uFFFDz\uFFFD\uFFFD")}},
        {"zero byte", QByteArray("ab\0cd", 5), {"ab"}},
        {"empty", "", {""}},
        {"hex line", "A43DA89F03BD", {"A43DA89F03BD"}},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextEdit edit;
        fillMixedDocument(edit);
        // The HTML covers formats, the table and the picture's reference, so comparing it after
        // the undo shows more than a comparison of the text would.
        const QString before = edit.document()->toHtml();

        edit.selectAll();
        edit.replaceSelectionUtf8(c.bytes);
        EXPECT_EQ(blockTexts(*edit.document()), c.paragraphs);
        EXPECT_TRUE(picturePositions(*edit.document()).isEmpty());

        // Removing the old content and inserting the new must form a single undo step; otherwise
        // one undo would stop at a state in between.
        edit.undo();
        EXPECT_EQ(edit.document()->toHtml(), before);
        EXPECT_EQ(picturePositions(*edit.document()).size(), 1);
        edit.redo();
        EXPECT_EQ(blockTexts(*edit.document()), c.paragraphs);
    }
}

TEST(TextBridge, ADocumentThatStartsWithATableIsReplacedWholeAndRestored)
{
    RichTextEdit edit;
    QTextCursor cursor(edit.document());
    QTextTable* table = cursor.insertTable(2, 2);
    table->cellAt(1, 1).firstCursorPosition().insertText("cell");
    const QString before = edit.document()->toHtml();
    edit.selectAll();
    // Six blocks give five breaks: the paragraph before the table, three empty cells, "cell", and
    // the paragraph after the table.
    EXPECT_EQ(edit.selectedTextUtf8(), QByteArray("\n\n\n\ncell\n"));  // four cells between two
    edit.replaceSelectionUtf8("flat");
    EXPECT_EQ(blockTexts(*edit.document()), QStringList{"flat"});
    // A table is a child frame of the root frame, so a count of zero shows that its structure went
    // too, not just the text in its cells.
    EXPECT_EQ(edit.document()->rootFrame()->childFrames().size(), 0);
    edit.undo();
    EXPECT_EQ(edit.document()->toHtml(), before);
}

TEST(TextBridge, ReplacementTakesTheTextFormatButNotThePictureOrLink)
{
    RichTextEdit edit;
    QTextCursor cursor(edit.document());
    insertImage(cursor, redSquare());
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("https://example.org/");
    link.setFontItalic(true);
    cursor.insertText("link", link);
    edit.selectAll();
    edit.replaceSelectionUtf8("plain");
    QTextCursor first(edit.document());
    // charFormat describes the character before the cursor, so position 1 gives the format of the
    // "p". The replaced selection began with the picture, whose image format must not pass to the
    // text.
    first.setPosition(1);
    const QTextCharFormat format = first.charFormat();
    EXPECT_FALSE(format.isImageFormat());
    EXPECT_FALSE(format.isAnchor());
    EXPECT_EQ(edit.toPlainText(), "plain");
}

TEST(TextBridge, ReplacementTakesTheFormatOfTheFirstCharacterReplaced)
{
    struct Case {
        const char* name;
        int from, to;  // the selection in "ab" (plain), "CD" (bold), a paragraph end, "ef" (italic)
        bool bold, italic;
    };
    // "abCD" takes positions 0 to 3, the paragraph end 4 and "ef" 5 and 6. A selection from 4 to 6
    // starts with the paragraph end, and the format then comes from the "e" behind it. With
    // nothing selected, the character before the cursor decides.
    const Case cases[] = {
        {"starting at a bold character after plain ones", 2, 4, true, false},
        {"starting at a plain character", 1, 3, false, false},
        {"starting at a paragraph's end", 4, 6, false, true},
        {"no selection, after bold text", 4, 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextEdit edit;
        QTextCursor cursor(edit.document());
        QTextCharFormat bold, italic;
        bold.setFontWeight(QFont::Bold);
        italic.setFontItalic(true);
        cursor.insertText("ab", QTextCharFormat());
        cursor.insertText("CD", bold);
        cursor.insertBlock();
        cursor.insertText("ef", italic);
        cursor.setPosition(c.from);
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
        edit.replaceSelectionUtf8("x");
        QTextCursor inserted(edit.document());
        // One past the start of the selection, so that charFormat reports the inserted "x" and not
        // the character in front of it.
        inserted.setPosition(c.from + 1);
        EXPECT_EQ(inserted.charFormat().fontWeight() == QFont::Bold, c.bold);
        EXPECT_EQ(inserted.charFormat().fontItalic(), c.italic);
    }
}

}  // namespace
}  // namespace richedit::test
