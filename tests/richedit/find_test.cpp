// Find, Find Next, Replace and Replace All, through the widget and its dialogs.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "fixtures.h"
#include "richedit/finddialog.h"
#include "richedit/longtext.h"
#include "richedit/replacedialog.h"
#include "richedit/richtextedit.h"

namespace richedit::test {
namespace {

// Positions: Apple 0-5, apple 6-11, pine|apple 16-21, APPLE 23-28.
const QString kFruit = "Apple apple pineapple. APPLE";

// The message handler holds the address of this Fixture, so the object has to stay where it was
// built for as long as its edit can report something.
struct Fixture {
    RichTextEdit edit;
    QStringList messages;

    Fixture(const QString& text = kFruit)
    {
        edit.setPlainText(text);
        edit.setMessageHandler([this](const QString& m) { messages << m; });
    }
    void placeCursor(int position)
    {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(position);
        edit.setTextCursor(cursor);
    }
    // The start is the lower position whichever way the search ran, so cases going up and down
    // state their expected pair alike.
    std::pair<int, int> selection() const
    {
        return {edit.textCursor().selectionStart(), edit.textCursor().selectionEnd()};
    }
};

// The cursor is put at from without a selection; found is the start and the end of the match, the
// end one past its last character.
struct FindCase {
    const char* name;
    FindRequest request;
    int from;
    std::pair<int, int> found;
};

TEST(Find, MatchCaseWholeWordAndDirection)
{
    // After the text come match case, whole word and backward. From 11, a whole-word search passes
    // over 16-21, which is the tail of pineapple, and takes APPLE at 23. Going up from 28 with
    // case matched, APPLE does not count, so the answer is 16-21.
    const FindCase cases[] = {
        {"any case", {"apple"}, 0, {0, 5}},
        {"match case", {"apple", true}, 0, {6, 11}},
        {"inside a word", {"apple"}, 11, {16, 21}},
        {"whole word", {"apple", false, true}, 11, {23, 28}},
        {"up", {"apple", false, false, true}, 28, {23, 28}},
        {"up, match case", {"apple", true, false, true}, 28, {16, 21}},
        {"up, whole word, match case", {"apple", true, true, true}, 16, {6, 11}},
        // From the edge the search goes on from the other edge, up to where it began.
        {"on from the start", {"apple", true}, 24, {6, 11}},
        {"up, on from the end", {"APPLE", true, false, true}, 5, {23, 28}},
        {"the only one, from inside it", {"pine", true}, 18, {12, 16}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Fixture for each case keeps the selection and the messages of one search out of
        // the next.
        Fixture f;
        f.placeCursor(c.from);
        EXPECT_TRUE(f.edit.find(c.request));
        EXPECT_EQ(f.selection(), c.found);
        EXPECT_TRUE(f.messages.isEmpty());
    }
}

// The search reads paragraphs itself; from every position it finds what QTextDocument::find
// finds, going on from the other edge as the dialogs do.
TEST(Find, FindsWhatQtsFindFindsFromEveryPosition)
{
    QTextDocument doc;
    // The text has a match at its very start and very end, an empty paragraph, and "apple pie"
    // once with a no-break space and once with a plain one.
    doc.setPlainText(QString("Apple apple pineapple. APPLE\nsecond apple") + QChar::Nbsp +
                     "pie\n\nAPPLE pie, apple");
    const FindRequest requests[] = {
        {"apple"},
        {"apple", true},
        {"apple", false, true},
        {"APPLE", true, true},
        {"apple", false, false, true},
        {"apple", true, true, true},
        {"apple pie"},
        {"le pie", false, false, true},
    };
    // QTextDocument::find stops at the end of the document it is heading for and returns a null
    // cursor. The second search starts from the opposite edge: position 0 going down, the end
    // going up. It is null too when the text is nowhere.
    const auto reference = [&](const QTextCursor& from, const FindRequest& request) {
        QTextCursor found = doc.find(request.text, from, request.flags());
        if (!found.isNull()) return found;
        QTextCursor edge(&doc);
        if (request.backward) edge.movePosition(QTextCursor::End);
        return doc.find(request.text, edge, request.flags());
    };
    // characterCount() includes the closing paragraph separator, so the last position tried is the
    // one after the final letter.
    for (const FindRequest& request : requests)
        for (int at = 0; at < doc.characterCount(); ++at) {
            SCOPED_TRACE(QString("%1%2%3%4 from %5")
                             .arg(request.text, request.matchCase ? " case" : "",
                                  request.wholeWord ? " word" : "", request.backward ? " up" : "")
                             .arg(at)
                             .toStdString());
            QTextCursor from(&doc);
            from.setPosition(at);
            const QTextCursor ours = findText(doc, from, request), qts = reference(from, request);
            // One search finding something where the other does not ends the test here, before
            // positions of a null cursor are compared with real ones.
            ASSERT_EQ(ours.isNull(), qts.isNull());
            EXPECT_EQ(ours.selectionStart(), qts.selectionStart());
            EXPECT_EQ(ours.selectionEnd(), qts.selectionEnd());
        }
}

TEST(Find, NotFoundSaysSoAndKeepsTheSelection)
{
    Fixture f;
    // Position 24 is inside APPLE, so a search that moved the cursor, or wrapped and left it at an
    // edge, would show in the last check.
    f.placeCursor(24);
    EXPECT_FALSE(f.edit.find({"pear"}));
    EXPECT_FALSE(f.edit.find({"Pineapple", true}));  // in the text only in lower case
    EXPECT_EQ(f.messages, QStringList({"Cannot find the string 'pear'.",
                                       "Cannot find the string 'Pineapple'."}));
    EXPECT_EQ(f.selection(), std::make_pair(24, 24));
}

TEST(Find, DialogSearchesAndF3RepeatsTheLastSearch)
{
    Fixture f;
    f.edit.showFindDialog();
    FindDialog* dialog = f.edit.findDialog();
    ASSERT_NE(dialog, nullptr);
    // The button starts disabled, and click() does nothing on a disabled button, so the search
    // below also shows that filling in the text enables it.
    EXPECT_FALSE(dialog->findNextButton()->isEnabled());
    dialog->findWhat()->setText("apple");
    dialog->findNextButton()->click();
    EXPECT_EQ(f.selection(), std::make_pair(0, 5));
    // The key goes to the edit and not to the dialog. The search goes on from the selected 0-5,
    // which gives 6-11 and then, through findNext(), 16-21 inside pineapple.
    QTest::keyClick(&f.edit, Qt::Key_F3);
    EXPECT_EQ(f.selection(), std::make_pair(6, 11));
    EXPECT_TRUE(f.edit.findNext());
    EXPECT_EQ(f.selection(), std::make_pair(16, 21));
}

TEST(Find, FindNextWithoutAnEarlierSearchOpensFind)
{
    Fixture f;
    // With no request to repeat, findNext() returns false and brings up the dialog; it is not a
    // failed search, so no message is expected.
    EXPECT_FALSE(f.edit.findNext());
    ASSERT_NE(f.edit.findDialog(), nullptr);
    EXPECT_TRUE(f.edit.findDialog()->isVisible());
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(Replace, ReplacesTheMatchingSelectionThenFindsTheNext)
{
    Fixture f;
    f.edit.showReplaceDialog();
    ReplaceDialog* dialog = f.edit.replaceDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findWhat()->setText("apple");
    dialog->replaceWith()->setText("pear");
    dialog->replaceButton()->click();  // nothing selected yet: only finds
    EXPECT_EQ(f.edit.toPlainText(), kFruit);
    EXPECT_EQ(f.selection(), std::make_pair(0, 5));
    // The selected "Apple" matches "apple" as case is ignored, so this click replaces it. "pear"
    // is one letter shorter, which moves the next match from 6-11 to 5-10.
    dialog->replaceButton()->click();
    EXPECT_EQ(f.edit.toPlainText(), "pear apple pineapple. APPLE");
    EXPECT_EQ(f.selection(), std::make_pair(5, 10));
}

TEST(Replace, ReplaceAllIsOneUndoStep)
{
    struct Case {
        const char* name;
        FindRequest request;
        QString replacement;
        QString result;
        // Cases that give no text of their own run on kFruit.
        QString text = kFruit;
    };
    // One line of digits the edit draws itself, with a match every 70 characters.
    QString digits;
    // The first pass adds 1000000 ten times, 70 characters, the second 1007919 ten times, and so
    // on until the line is longer than longtext::kDrawnParagraph.
    for (int i = 0; digits.size() <= longtext::kDrawnParagraph; ++i)
        digits += QString::number(1000000 + i * 7919).repeated(10);
    // Where the replacement holds the text, the search must go on behind what it has just put in,
    // or it would match its own output. In the whole-word case the comma parts two words, so
    // "ab,ab" becomes "X,X", while "aab" and "abb" stay.
    const Case cases[] = {
        {"whole words", {"apple", false, true}, "pear", "pear pear pineapple. pear"},
        {"match case", {"apple", true}, "fig", "Apple fig pinefig. APPLE"},
        {"replacement holds the text",
         {"apple"},
         "apple apple",
         "apple apple apple apple pineapple apple. apple apple"},
        {"every paragraph, a no-break space as a space",
         {"a b"},
         "c",
         "c\nc\nxc",
         QString("a b\na") + QChar::Nbsp + "b\nxa b"},
        {"whole words beside matches that are not",
         {"ab", true, true},
         "X",
         "aab X abb X,X",
         "aab ab abb ab,ab"},
        {"a drawn line", {"19", true}, "-", QString(digits).replace("19", "-"), digits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.text);
        EXPECT_GT(f.edit.replaceAll(c.request, c.replacement), 0);
        EXPECT_EQ(f.edit.toPlainText(), c.result);
        // A single undo has to bring back the whole text, however many matches were replaced.
        f.edit.undo();
        // Raw, as toPlainText() gives no-break spaces as spaces.
        EXPECT_EQ(f.edit.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'), c.text);
    }
    Fixture f;
    // Finding nothing gives a count of 0 and the same message as a failed Find.
    EXPECT_EQ(f.edit.replaceAll({"pear"}, "fig"), 0);
    EXPECT_EQ(f.messages, QStringList{"Cannot find the string 'pear'."});
}

}  // namespace
}  // namespace richedit::test
