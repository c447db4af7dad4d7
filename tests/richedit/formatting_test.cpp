// The formatting keys of the text: what each sets, on which text, and that Undo takes it back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextList>

#include "fixtures.h"
#include "richedit/formatting.h"
#include "richedit/richtextedit.h"
#include "richedit/tabsdialog.h"
#include "rtf/page.h"
#include "rtf/lengths.h"
#include "rtf/rtf.h"

namespace richedit::test {
namespace {

// "alpha beta" and "gamma delta", the second centred and double spaced; the selection runs
// from "beta" into "gamma", touching both paragraphs.
struct Keys {
    // Positions in the text: alpha 0-5, beta 6-10, gamma 11-16, delta 17-22, the paragraph break
    // at 10.
    RichTextEdit edit;

    Keys()
    {
        // The size keys step from this size when a run has none of its own, so 12 is what the
        // expected 14 and 11 are reckoned from.
        edit.document()->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        edit.setPlainText(QStringLiteral("alpha beta\ngamma delta"));
        QTextCursor second(edit.document()->lastBlock());
        // The paragraphs start out different, so the keys for centred and double spaced have the
        // first one to change, and the other alignment and spacing keys have to overwrite the
        // second.
        QTextBlockFormat f;
        f.setAlignment(Qt::AlignHCenter);
        f.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
        second.setBlockFormat(f);
        // Without this the block format set above would be an undo step too, and the tests could
        // not tell whether a key made exactly one.
        edit.document()->clearUndoRedoStacks();
        select(6, 14);
    }
    // With from equal to to there is no selection, only a cursor at that place.
    void select(int from, int to)
    {
        QTextCursor cursor(edit.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }
    // A cursor reports the format of the character before it, so it is set one past the character
    // asked for.
    QTextCharFormat charAt(int position) const
    {
        QTextCursor cursor(edit.document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }
    QTextBlockFormat block(int n) const
    {
        return edit.document()->findBlockByNumber(n).blockFormat();
    }
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Looks at the document after the key press and tells whether the format is where it should
    // be.
    std::function<bool(const Keys&)> applied;
};

TEST(FormattingKeys, EachKeySetsItsFormatOnTheSelectionAsOneUndoStep)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, ctrlShift = ctrl | Qt::ShiftModifier;
    // Paragraph formats must hold in both paragraphs, although the selection covers neither of
    // them completely.
    auto both = [](auto test) {
        return [test](const Keys& k) { return test(k.block(0)) && test(k.block(1)); };
    };
    auto aligned = [&](Qt::Alignment a) {
        // The mask keeps the four horizontal alignment bits, left, right, centre and justify, and
        // drops others such as AlignAbsolute that may be set beside them.
        return both([a](const QTextBlockFormat& f) { return (f.alignment() & 0xf) == a; });
    };
    auto spaced = [&](QTextBlockFormat::LineHeightTypes type, double height) {
        return both([=](const QTextBlockFormat& f) {
            return f.lineHeightType() == type && f.lineHeight() == height;
        });
    };
    // Inside the selection ("beta", "gamma") the format is set; outside ("alpha") it is not.
    auto chars = [](std::function<bool(const QTextCharFormat&)> has) {
        return [has](const Keys& k) {
            // 6 is the first letter selected and 12 lies in the selected part of "gamma". 0 is in
            // "alpha", and 15 is the last letter of "gamma", just behind the selection's end at
            // 14, so a key that formatted whole words would fail here.
            return has(k.charAt(6)) && has(k.charAt(12)) && !has(k.charAt(0)) && !has(k.charAt(15));
        };
    };
    const KeyCase cases[] = {
        {"bold", Qt::Key_B, ctrl,
         chars([](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; })},
        {"italic", Qt::Key_I, ctrl, chars([](const QTextCharFormat& f) { return f.fontItalic(); })},
        {"underline", Qt::Key_U, ctrl, chars([](const QTextCharFormat& f) {
             return f.underlineStyle() == QTextCharFormat::SingleUnderline;
         })},
        {"subscript", Qt::Key_Equal, ctrl, chars([](const QTextCharFormat& f) {
             return f.verticalAlignment() == QTextCharFormat::AlignSubScript;
         })},
        {"superscript", Qt::Key_Plus, ctrlShift, chars([](const QTextCharFormat& f) {
             return f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
         })},
        {"larger", Qt::Key_Greater, ctrlShift,
         chars([](const QTextCharFormat& f) { return f.fontPointSize() == 14; })},
        {"smaller", Qt::Key_Less, ctrlShift,
         chars([](const QTextCharFormat& f) { return f.fontPointSize() == 11; })},
        {"left", Qt::Key_L, ctrl, aligned(Qt::AlignLeft)},
        {"centre", Qt::Key_E, ctrl, aligned(Qt::AlignHCenter)},
        {"right", Qt::Key_R, ctrl, aligned(Qt::AlignRight)},
        {"justify", Qt::Key_J, ctrl, aligned(Qt::AlignJustify)},
        {"single", Qt::Key_1, ctrl, spaced(QTextBlockFormat::SingleHeight, 0)},
        {"one and a half", Qt::Key_5, ctrl, spaced(QTextBlockFormat::ProportionalHeight, 150)},
        {"double", Qt::Key_2, ctrl, spaced(QTextBlockFormat::ProportionalHeight, 200)},
        {"bulleted list", Qt::Key_L, ctrlShift,
         [](const Keys& k) {
             // The same list object for both paragraphs means one list that numbers through, not
             // two lists that look alike.
             const QTextList* a = k.edit.document()->findBlockByNumber(0).textList();
             return a && a == k.edit.document()->findBlockByNumber(1).textList() &&
                    a->format().style() == QTextListFormat::ListDisc;
         }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Keys k;
        // The HTML of the whole document holds text and formats, so comparing it after Undo also
        // shows changes outside the selection.
        const QString before = k.edit.document()->toHtml();
        QTest::keyClick(&k.edit, c.key, c.modifiers);
        EXPECT_TRUE(c.applied(k));
        k.edit.undo();
        EXPECT_EQ(k.edit.document()->toHtml(), before);
        // Nothing more to undo shows that the key made a single step, even where it changed two
        // paragraphs.
        EXPECT_FALSE(k.edit.document()->isUndoAvailable());
    }
}

TEST(FormattingKeys, TogglesMakeAPartlySetSelectionWhollySetThenClearIt)
{
    Keys k;
    k.select(0, 5);
    QTest::keyClick(&k.edit, Qt::Key_B, Qt::ControlModifier);  // "alpha" bold
    k.select(0, 10);
    // "beta" is not bold yet, so this press makes all of 0-10 bold. The next press finds it wholly
    // bold and clears it; characters 0 and 7 stand for the two halves.
    QTest::keyClick(&k.edit, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(k.charAt(0).fontWeight(), QFont::Bold);
    EXPECT_EQ(k.charAt(7).fontWeight(), QFont::Bold);
    QTest::keyClick(&k.edit, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(k.charAt(0).fontWeight(), QFont::Normal);
    EXPECT_EQ(k.charAt(7).fontWeight(), QFont::Normal);
}

TEST(FormattingKeys, WithoutASelectionTheyFormatWhatIsTypedNext)
{
    Keys k;
    k.select(5, 5);
    // The cursor stands at the end of "alpha" with nothing selected, so the key can change only
    // the format for typing.
    QTest::keyClick(&k.edit, Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(k.edit.document()->isUndoAvailable());  // nothing in the text changed yet
    QTest::keyClicks(&k.edit, QStringLiteral("x"));
    // The typed letter lands at position 5 and is italic; the last letter of "alpha" before it
    // keeps its own format.
    EXPECT_TRUE(k.charAt(5).fontItalic());
    EXPECT_FALSE(k.charAt(4).fontItalic());
}

TEST(FormattingKeys, SizeKeysStepEachRunFromItsOwnSize)
{
    Keys k;
    QTextCursor cursor(k.edit.document());
    cursor.setPosition(6);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    QTextCharFormat big;
    big.setFontPointSize(20);
    cursor.mergeCharFormat(big);  // "be" 20 points, "ta" the document's 12
    k.select(6, 10);
    QTest::keyClick(&k.edit, Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier);
    // Each run moves on from where it was, 20 to 22 and 12 to 14; taking one size for the whole
    // selection would make the two alike.
    EXPECT_EQ(k.charAt(6).fontPointSize(), 22);
    EXPECT_EQ(k.charAt(8).fontPointSize(), 14);

    // A size between two steps goes to the neighbour in the given direction: 13 becomes 14 going
    // up and 12 going down. Above 72 the steps are the tens, so 85 goes to 90, and 80 goes back to
    // 72. At 1 a step down changes nothing.
    const struct {
        double from;
        int direction;
        double to;
    } steps[] = {{12, 1, 14},  {13, 1, 14}, {13, -1, 12}, {72, 1, 80}, {85, 1, 90},
                 {80, -1, 72}, {8, -1, 7},  {1, -1, 1},   {7, 1, 8}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.from << " by " << s.direction);
        EXPECT_EQ(nextFontSize(s.from, s.direction), s.to);
    }
}

TEST(FormattingKeys, ListKeyCyclesBulletNumberNoneAndTabChangesTheLevel)
{
    Keys k;
    k.edit.setPlainText(QStringLiteral("one\ntwo\nthree"));
    // Position 9 is one letter into "three", so the selection touches all three paragraphs.
    k.select(0, 9);
    const auto style = [&](int n) {
        const QTextList* list = k.edit.document()->findBlockByNumber(n).textList();
        // A paragraph outside any list gives ListStyleUndefined, which the last checks use to see
        // that the list is gone.
        return list ? list->format().style() : QTextListFormat::ListStyleUndefined;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::keyClick(&k.edit, Qt::Key_L, ctrlShift);
    EXPECT_EQ(style(2), QTextListFormat::ListDisc);
    QTest::keyClick(&k.edit, Qt::Key_L, ctrlShift);
    EXPECT_EQ(style(0), QTextListFormat::ListDecimal);
    EXPECT_EQ(style(2), QTextListFormat::ListDecimal);

    // Tab at the start of "two" takes it a level down; Shift+Tab brings it back into the
    // first list, which numbers on.
    k.select(4, 4);
    QTest::keyClick(&k.edit, Qt::Key_Tab);
    // The block handle stays good while formats change, but its list does not stay the same, so
    // textList() is asked again at each check.
    const QTextBlock two = k.edit.document()->findBlockByNumber(1);
    EXPECT_EQ(two.text(), QStringLiteral("two"));
    EXPECT_EQ(two.textList()->format().indent(), 2);
    // The lower level counts for itself from 1, and "three" becomes the second item of the outer
    // list, as "two" no longer counts there.
    EXPECT_EQ(two.textList()->itemText(two), QStringLiteral("1."));
    EXPECT_EQ(k.edit.document()->findBlockByNumber(2).textList()->itemText(
                  k.edit.document()->findBlockByNumber(2)),
              QStringLiteral("2."));
    {  // written, read and written again: the same bytes, the same numbers
        const QByteArray saved = rtf::write(*k.edit.document());
        QTextDocument again;
        // Both documents get the same default font, so a difference between the two writes comes
        // from the file and not from the setup.
        again.setDefaultFont(k.edit.document()->defaultFont());
        ASSERT_TRUE(rtf::read(saved, again));
        EXPECT_EQ(rtf::write(again), saved);
        EXPECT_EQ(blockTexts(again),
                  (QStringList{"1.\tone", "1.\ttwo", "2.\tthree"}));  // the reader's numbers
    }
    // Qt delivers Shift+Tab as Key_Backtab, so this is the key to send.
    QTest::keyClick(&k.edit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(two.textList()->format().indent(), 1);
    EXPECT_EQ(two.textList(), k.edit.document()->begin().textList());
    EXPECT_EQ(k.edit.document()->findBlockByNumber(2).textList()->itemText(
                  k.edit.document()->findBlockByNumber(2)),
              QStringLiteral("3."));
    // Tab inside a paragraph's text is a tab character.
    k.select(5, 5);
    QTest::keyClick(&k.edit, Qt::Key_Tab);
    // In the literal, \t is the tab character and "wo" the rest of the word: the tab went in
    // between "t" and "wo".
    EXPECT_EQ(k.edit.document()->findBlockByNumber(1).text(), QStringLiteral("t\two"));

    // The tab has moved "three" from 8 to 9, so the selection now ends exactly at its start, which
    // still counts as touching that paragraph.
    k.select(0, 9);
    QTest::keyClick(&k.edit, Qt::Key_L, ctrlShift);
    EXPECT_EQ(style(0), QTextListFormat::ListStyleUndefined);
    EXPECT_EQ(style(2), QTextListFormat::ListStyleUndefined);
}

// A list made in the editor keeps its stops measured from the margin, past the list's indent,
// on every level, and the default stops on the margin's grid: saved and read back, the text
// after each tab stands where it stood, the numbers are the list's, and a second save writes
// the same bytes.
TEST(FormattingKeys, AMadeListKeepsItsTabStopsAcrossASave)
{
    Keys k;
    k.edit.setPlainText(QStringLiteral("one\ttwo\nthree\tfour\nfive\tsix"));
    k.select(0, 17);  // stops before the list: they stay on the page as it comes
    // The selection ends inside "four", so only the first two paragraphs get stops, at 3 and 4
    // inches. The third keeps the default stops, one every 720 twips or half inch.
    setTabStops(k.edit.textCursor(),
                {{4320, QTextOption::LeftTab, 0}, {5760, QTextOption::RightTab, 1}}, 720);
    k.select(0, 26);
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::keyClick(&k.edit, Qt::Key_L, ctrlShift);
    QTest::keyClick(&k.edit, Qt::Key_L, ctrlShift);  // numbered
    k.select(8, 8);
    // Position 8 is the start of "three", where Tab changes the level instead of putting in a tab
    // character.
    QTest::keyClick(&k.edit, Qt::Key_Tab);  // "three" a level down
    const QTextBlock first = k.edit.document()->begin();
    // Though the paragraph is now in a list, its first stop still reads 4320 once the list's
    // indent is taken into account.
    EXPECT_EQ(tabStops(first.blockFormat(), rtf::listIndent(first)).first().twips, 4320);
    // Where the text after each paragraph's last tab starts, from the margin.
    const auto afterTabs = [](QTextDocument& doc) {
        // The width leaves room for each paragraph on one line, and asking for the size makes the
        // layout happen, so that lineAt(0) is there to measure.
        doc.setTextWidth(2000);
        doc.documentLayout()->documentSize();
        QList<double> x;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            x.append(b.layout()->lineAt(0).cursorToX(b.text().lastIndexOf(u'\t') + 1));
        return x;
    };
    const QList<double> before = afterTabs(*k.edit.document());
    // The first two paragraphs stand on different levels and yet their text starts at the same
    // stop, as the stops do not move with the indent.
    EXPECT_NEAR(before[0], rtf::pixelsFromTwips(4320), 0.5);
    EXPECT_NEAR(before[1], rtf::pixelsFromTwips(4320), 0.5);
    // remainder() gives the distance to the nearest multiple of the default stop, below or above,
    // so a position slightly short of the grid also comes out near 0.
    EXPECT_NEAR(std::remainder(before[2], rtf::pixelsFromTwips(720)), 0, 0.5) << before[2];
    const QByteArray saved = rtf::write(*k.edit.document());
    QTextDocument again;
    again.setDefaultFont(k.edit.document()->defaultFont());
    ASSERT_TRUE(rtf::read(saved, again));
    // The reader puts each number into the text with a tab behind it. That is why the measuring
    // starts from the last tab in a paragraph and not the first.
    EXPECT_EQ(blockTexts(again), (QStringList{"1.\tone\ttwo", "1.\tthree\tfour", "2.\tfive\tsix"}));
    const QList<double> after = afterTabs(again);
    // The loop below indexes both lists by the same number, so they must be equally long.
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 0.5) << i;
    EXPECT_EQ(rtf::write(again), saved);

    k.select(0, 26);  // out of the list: the stops are where they were
    // The third press of the cycle, after bullets and numbers, takes the paragraphs out of the
    // list.
    QTest::keyClick(&k.edit, Qt::Key_L, ctrlShift);
    EXPECT_EQ(afterTabs(*k.edit.document()).mid(0, 2), before.mid(0, 2));
}

TEST(FormattingKeys, TheListKeyTakesAParagraphOverFromAListReadFromTheFile)
{
    Keys k;
    // The file has one list with id 7, used through \ls1, whose level text is the number followed
    // by a full stop.
    ASSERT_TRUE(rtf::read(R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;})"
                          R"({\levelnumbers\'01;}}\listid7}}{\*\listoverridetable{\listoverride)"
                          R"(\listid7\ls1}}\pard\ls1 one\par})",
                          *k.edit.document()));
    ASSERT_EQ(k.edit.document()->begin().text(), QStringLiteral("1.\tone"));  // the reader's number
    // The text is "1.", a tab and "one", so position 4 is behind the "o", inside the paragraph's
    // own text.
    k.select(4, 4);
    QTest::keyClick(&k.edit, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    const QTextBlock block = k.edit.document()->begin();
    ASSERT_NE(block.textList(), nullptr);
    // The list of the editor draws its number itself, so the one the reader had put into the text
    // must go, or the paragraph would show two.
    EXPECT_EQ(block.text(), QStringLiteral("one"));
    const QByteArray saved = rtf::write(*k.edit.document());
    // A single number text in the file means that the old list's number was not written beside the
    // new one.
    EXPECT_EQ(saved.count("{\\listtext"), 1) << saved.toStdString();
    // The editor's list after the file's, which the file's table keeps.
    EXPECT_TRUE(saved.contains("\\listid8\\listoverridecount0\\ls2")) << saved.toStdString();
    // The paragraph has to refer to the new entry \ls2; with \ls1 it would still belong to the
    // list from the file.
    EXPECT_TRUE(saved.contains("\\ls2\\ilvl0 {\\listtext")) << saved.toStdString();
}

TEST(FormattingKeys, CtrlYAndCtrlShiftZBothRedo)
{
    // The elements of the braced list must have one type. A single modifier is therefore turned
    // into KeyboardModifiers by hand, which the combination of two already is.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Y, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}}) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        Keys k;
        QTest::keyClick(&k.edit, Qt::Key_B, Qt::ControlModifier);
        k.edit.undo();
        // Undo must really have taken the bold away, or the check after the redo key would pass
        // without any redo.
        EXPECT_EQ(k.charAt(7).fontWeight(), QFont::Normal);
        QTest::keyClick(&k.edit, key, modifiers);
        EXPECT_EQ(k.charAt(7).fontWeight(), QFont::Bold);
    }
}

}  // namespace
}  // namespace richedit::test
