// The text's context menu and its dialogs (Font, Paragraph, Tabs, Bullets and Numbering,
// Insert Date and Time, Link), and links that act like links, through their seams.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextList>
#include <QToolTip>

#include "fixtures.h"
#include "richedit/datetimedialog.h"
#include "richedit/fontdialog.h"
#include "richedit/linkdialog.h"
#include "richedit/listdialog.h"
#include "richedit/paragraphdialog.h"
#include "richedit/richtextedit.h"
#include "richedit/tabsdialog.h"
#include "richedit/textcontrols.h"
#include "rtf/lengths.h"
#include "rtf/page.h"
#include "rtf/raised.h"

namespace richedit::test {
namespace {

// Dialogs measure in the locale's unit: these tests measure in inches, one in centimetres.
struct Locale {
    // QLocale::setDefault is process-wide, so the object must stand before the dialog it is meant
    // for is built, and it holds for whatever else reads the default locale until it goes out of
    // scope.
    explicit Locale(const QLocale& l) { QLocale::setDefault(l); }
    // Goes back to the C locale, not to the one in force before. Where two of these share a scope,
    // the end of either leaves C behind, so nothing should count on the outer one once the inner
    // has gone.
    ~Locale() { QLocale::setDefault(QLocale::c()); }
};

// An edit with two short paragraphs and a record of the messages it gives. In the default text
// "alpha" is at 0 to 4, "beta" at 6 to 9, the paragraph break at 10, and "gamma delta" starts at
// 11; the positions in the tests are counted from this.
struct Text {
    RichTextEdit edit;
    QStringList messages;

    explicit Text(const QString& text = QStringLiteral("alpha beta\ngamma delta"))
    {
        // A fixed family and size, so that the dialogs and the size keys start from a known 12
        // points and not from the desktop's font.
        edit.document()->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        edit.setPlainText(text);
        // Tests start with nothing to undo, so the first Undo takes back a change of the test's
        // own and not the filling of the edit.
        edit.document()->clearUndoRedoStacks();
        edit.setMessageHandler([this](const QString& m) { messages << m; });
    }
    // `from` becomes the anchor and `to` the caret. With the two equal nothing is selected and
    // only the caret moves, which is how the tests put it inside a link or a note's mark.
    void select(int from, int to)
    {
        QTextCursor cursor(edit.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }
    QTextCharFormat charAt(int position) const
    {
        QTextCursor cursor(edit.document());
        // QTextCursor::charFormat() gives the format of the character before the cursor, so the
        // cursor goes one past the character asked for: for the one at 7 it stands at 8.
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }
    QTextBlockFormat block(int n) const
    {
        return edit.document()->findBlockByNumber(n).blockFormat();
    }
    QString html() const { return edit.document()->toHtml(); }
    // One Undo gives back `before` exactly, and Redo the text as it is now.
    void expectOneUndoStepBackTo(const QString& before)
    {
        // A change made in two undo steps would stop half way at the first Undo and differ from
        // `before`. The Redo leaves the document as it was found, so a test can go on from the
        // changed text. `before` has to be taken right before the change, after any formatting
        // done as preparation.
        const QString after = html();
        edit.undo();
        EXPECT_EQ(html(), before);
        edit.redo();
        EXPECT_EQ(html(), after);
    }
};

TEST(TextMenu, HoldsTheEditingCommandsThenTheDialogsEachWithAPrompt)
{
    Text t;
    TextControls* controls = TextControls::of(&t.edit);
    ASSERT_NE(controls, nullptr);
    // What the spelling engineer's seam puts in comes first.
    controls->addTopSection([](QMenu& menu, const QTextCursor& at) {
        // The position goes into the entry's text to show that the cursor given to createMenu is
        // the one the section receives, and not the edit's own caret, which was never moved to 3.
        menu.addAction(QStringLiteral("suggestion at %1").arg(at.position()));
    });
    QTextCursor at(t.edit.document());
    at.setPosition(3);
    std::unique_ptr<QMenu> menu(controls->createMenu(at));
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        texts << a->text();
        // The suggestion is exempt because the test adds it without a status tip; each of the
        // menu's other entries must have one.
        if (!a->text().startsWith(QLatin1String("suggestion"))) {
            EXPECT_FALSE(a->statusTip().isEmpty()) << a->text().toStdString();
        }
    }
    EXPECT_EQ(texts,
              (QStringList{"suggestion at 3", "&Undo", "&Redo", "Cu&t", "&Copy", "&Paste",
                           "&Delete", "Select &All", "&Font...", "Para&graph...", "Ta&bs...",
                           "Bullets and &Numbering...", "Insert Date and T&ime...", "&Link..."}));
}

TEST(TextMenu, AnEntrysPromptShowsInTheStatusBarOfItsWindow)
{
    QMainWindow window;
    auto* edit = new RichTextEdit;
    window.setCentralWidget(edit);
    QStatusBar* status = window.statusBar();
    // Declared after the window, so the menu is deleted first, while the edit and the status bar
    // it works with still exist.
    std::unique_ptr<QMenu> menu(TextControls::of(edit)->createMenu(edit->textCursor(), edit));
    QAction* font = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String("&Font...")) font = a;
    ASSERT_NE(font, nullptr);
    // The signals are emitted by hand and the menu is never shown. Hovering must put the entry's
    // prompt in the status bar, and hiding the menu must take it away again.
    emit menu->hovered(font);
    EXPECT_EQ(status->currentMessage(), font->statusTip());
    emit menu->aboutToHide();
    EXPECT_TRUE(status->currentMessage().isEmpty());
}

TEST(TextMenu, OpensFromTheMenuKeyAndShiftF10)
{
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        Text t;
        t.edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.edit));
        // keyClick returns only when the key has been handled, so the menu has to open without a
        // loop of its own; if it ran one, the test would hang here and never reach the check.
        QTest::keyClick(&t.edit, key, modifiers);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_GT(menu->actions().size(), 10);
        // Closed before the next round, or activePopupWidget() could still find this menu when the
        // second key is tried.
        menu->close();
    }
}

TEST(FontDialog, ShowsMixedValuesAsMixedAndSetsOnlyWhatWasSet)
{
    Text t;
    t.select(0, 5);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    t.edit.textCursor().mergeCharFormat(bold);  // "alpha" bold, "beta" not
    t.select(0, 10);
    // Taken after "alpha" was made bold, so the one Undo further down must come back to the
    // half-bold text and not to the plain one.
    const QString before = t.html();
    FontDialog dialog(t.edit);
    // A combo box has no state for mixed values, so no current entry stands for it. Left at -1,
    // the style is not applied, which is why "alpha" is still bold and "beta" still normal after
    // apply.
    EXPECT_EQ(dialog.style()->currentIndex(), -1);  // mixed
    EXPECT_EQ(dialog.size()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(dialog.strikeOut()->checkState(), Qt::Unchecked);
    // A size that is no size keeps the dialog open and says why.
    for (const char* wrong : {"huge", "0", "2000"}) {
        SCOPED_TRACE(wrong);
        dialog.size()->setEditText(QString::fromUtf8(wrong));
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.error()->text().contains(QString::fromUtf8(wrong)));
    }
    dialog.size()->setEditText(QStringLiteral("18"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // accept() only judges the input and closes; the text changes in apply(), which reads the
    // controls as they stand when it is called. So values set after accept() still count here.
    dialog.colour()->setCurrentIndex(dialog.colour()->findText(QStringLiteral("Red")));
    // The entries stand in the order of the Underline enum, so its value serves as the index.
    // Reordering either one alone would break this.
    dialog.underline()->setCurrentIndex(int(Underline::Double));
    dialog.position()->setCurrentIndex(2);
    dialog.strikeOut()->setChecked(true);
    dialog.smallCaps()->setChecked(true);
    dialog.apply(t.edit);
    t.expectOneUndoStepBackTo(before);
    // One position in the part that was bold and one in the part that was not: the new values must
    // reach both.
    for (int position : {0, 7}) {
        SCOPED_TRACE(position);
        const QTextCharFormat f = t.charAt(position);
        EXPECT_EQ(f.fontPointSize(), 18);
        EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
        EXPECT_EQ(underlineOf(f), Underline::Double);
        EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignSuperScript);
        EXPECT_TRUE(f.fontStrikeOut());
        EXPECT_EQ(f.fontCapitalization(), QFont::SmallCaps);
    }
    EXPECT_EQ(t.charAt(0).fontWeight(), QFont::Bold);  // left mixed
    EXPECT_EQ(t.charAt(7).fontWeight(), QFont::Normal);

    // Opened again it shows what it set; Automatic takes the colour away.
    t.select(0, 10);
    FontDialog again(t.edit);
    EXPECT_EQ(again.colour()->currentText(), QStringLiteral("Red"));
    EXPECT_EQ(again.underline()->currentIndex(), int(Underline::Double));
    EXPECT_EQ(again.smallCaps()->checkState(), Qt::Checked);
    again.colour()->setCurrentIndex(0);
    again.underline()->setCurrentIndex(int(Underline::Words));
    again.apply(t.edit);
    // A format without a foreground gives a brush of style NoBrush, so this tells that the colour
    // was removed and not replaced by black.
    EXPECT_EQ(t.charAt(7).foreground().style(), Qt::NoBrush);
    EXPECT_EQ(underlineOf(t.charAt(7)), Underline::Words);
    // Ctrl+U takes a words-only underline off, and puts a single one back.
    t.select(0, 10);
    // The key asks only whether there is an underline, not which kind: Words goes to None, and
    // None goes to Single. The words-only kind is not remembered.
    QTest::keyClick(&t.edit, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(underlineOf(t.charAt(7)), Underline::None);
    QTest::keyClick(&t.edit, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(underlineOf(t.charAt(7)), Underline::Single);
}

TEST(ParagraphDialog, SetsTheChangedValuesOnEveryParagraphInTheLocalesUnit)
{
    Locale inches(QLocale(QLocale::English, QLocale::UnitedStates));
    Text t;
    QTextCursor first(t.edit.document());
    QTextBlockFormat indented;
    // 1440 twips are an inch, hence the 1.0 the dialog shows below. Only the first paragraph gets
    // this indent, so the two differ and the dialog shows the first one's.
    indented.setLeftMargin(rtf::pixelsFromTwips(1440));
    first.setBlockFormat(indented);
    // From inside the first paragraph to inside the second, which starts at 11. Paragraph formats
    // apply to whole paragraphs, so touching both is enough.
    t.select(2, 14);
    const QString before = t.html();
    ParagraphDialog dialog(t.edit.textCursor());
    EXPECT_FALSE(dialog.usesCentimetres());
    EXPECT_DOUBLE_EQ(dialog.left()->value(), 1.0);
    // Indents are in the locale's unit, while spacing is in points under any locale: -0.5 in is
    // -720 twips, 6 pt after is 120 and 18 pt exactly is 360, at 20 twips to the point.
    dialog.firstLine()->setValue(-0.5);
    dialog.alignment()->setCurrentIndex(3);
    dialog.after()->setValue(6);
    dialog.spacing()->setCurrentIndex(ParagraphDialog::Exactly);
    dialog.spacingValue()->setValue(18);
    dialog.apply(t.edit.textCursor());
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        const QTextBlockFormat f = t.block(n);
        EXPECT_NEAR(rtf::twipsFromPixels(f.textIndent()), -720, 0.5);  // hanging
        EXPECT_NEAR(rtf::twipsFromPixels(f.bottomMargin()), 120, 0.5);
        // alignment() can carry vertical flags too, so only the horizontal part is compared.
        EXPECT_EQ(f.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::FixedHeight);
        EXPECT_NEAR(rtf::twipsFromPixels(f.lineHeight()), 360, 0.5);
    }
    // The left indent was not touched: each paragraph keeps its own.
    EXPECT_NEAR(rtf::twipsFromPixels(t.block(0).leftMargin()), 1440, 0.5);
    EXPECT_EQ(t.block(1).leftMargin(), 0);
    t.expectOneUndoStepBackTo(before);

    Locale centimetres(QLocale(QLocale::German, QLocale::Germany));
    t.select(2, 14);
    ParagraphDialog metric(t.edit.textCursor());
    EXPECT_TRUE(metric.usesCentimetres());
    // The same 1440 twips again, now as 2.54 cm. The tolerance allows for the rounding to the
    // decimals the box shows.
    EXPECT_NEAR(metric.left()->value(), 2.54, 0.005);
    metric.spacing()->setCurrentIndex(ParagraphDialog::Multiple);
    metric.spacingValue()->setValue(1.25);
    metric.apply(t.edit.textCursor());
    EXPECT_EQ(t.block(1).lineHeightType(), QTextBlockFormat::ProportionalHeight);
    // Qt keeps a proportional line height in percent, so a multiple of 1.25 is stored as 125.
    EXPECT_EQ(t.block(1).lineHeight(), 125);
}

// A note's mark raised by half-points stays as high when the size or font changes, by the size
// keys or the Font dialog, on a selection or on what is typed next; and one Undo takes it back.
TEST(FontDialog, ANewSizeOrFontKeepsRaisedTextAsHigh)
{
    Text t;
    ASSERT_TRUE(rtf::read(R"({\rtf1 note{\up6 1}{\dn4 2} text\par})", *t.edit.document()));
    t.edit.document()->clearUndoRedoStacks();
    const QFont base = t.edit.document()->defaultFont();
    // Checks the new size together with the raises, which must not scale with it. The character at
    // 0 is the control: plain text must not gain a raise from the change.
    const auto expectRaised = [&](double points) {
        EXPECT_EQ(t.charAt(4).fontPointSize(), points);
        EXPECT_EQ(rtf::raiseHalfPoints(t.charAt(4), base), 6);
        EXPECT_EQ(rtf::raiseHalfPoints(t.charAt(5), base), -4);
        EXPECT_EQ(rtf::raiseHalfPoints(t.charAt(0), base), 0);
    };
    t.select(0, 11);
    const QString before = t.html();
    // One step up the list of sizes, from 12 to 14. Further down, the opposite key goes one step
    // down from 36, to 28.
    QTest::keyClick(&t.edit, Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier);
    expectRaised(14);
    t.expectOneUndoStepBackTo(before);
    t.select(0, 11);
    FontDialog dialog(t.edit);
    dialog.size()->setEditText(QStringLiteral("36"));
    dialog.family()->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
    dialog.apply(t.edit);
    expectRaised(36);
    // The caret inside the mark: what is typed next keeps its raise too.
    t.select(5, 5);
    // Nothing is selected, so only the format for the next typed character changes. The caret at 5
    // is between the two marks and takes the format of the one before it, hence a raise of 6 and
    // not -4.
    QTest::keyClick(&t.edit, Qt::Key_Less, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(t.edit.currentCharFormat().fontPointSize(), 28);
    EXPECT_EQ(rtf::raiseHalfPoints(t.edit.currentCharFormat(), base), 6);
}

// Stops are measured from the margin: a new indent moves the text, not the stops.
TEST(ParagraphDialog, NewIndentsLeaveTheTabStopsWhereTheyWere)
{
    Locale inches(QLocale(QLocale::English, QLocale::UnitedStates));
    QTextDocument doc;
    ASSERT_TRUE(
        rtf::read(R"({\rtf1\tqr\tx5040 a\tab b\par\pard\li720\fi360\tx2880 c\tab d\par})", doc));
    // Wide enough that neither line wraps and both stops lie within it; the positions are read
    // from the first line alone.
    doc.setTextWidth(2000);
    // Where each tab's text stands, from the margin: the end of "b", the start of "d".
    const auto tabbed = [&] {
        // Asking for the size makes the layout finish. Without it the lines could still be
        // missing, or be those from before the last change.
        doc.documentLayout()->documentSize();
        QList<double> x;
        for (const int n : {0, 1})
            x.append(doc.findBlockByNumber(n).layout()->lineAt(0).cursorToX(n == 0 ? 3 : 2));
        return x;
    };
    const QList<double> stops = tabbed();
    EXPECT_NEAR(stops[0], rtf::pixelsFromTwips(5040), 0.5);
    EXPECT_NEAR(stops[1], rtf::pixelsFromTwips(2880), 0.5);
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    ParagraphDialog dialog(all);
    dialog.left()->setValue(1.0);
    dialog.apply(all);
    EXPECT_EQ(tabbed(), stops);
    const QByteArray saved = rtf::write(doc);
    // In the file too only the indent moves: \li becomes 1440 in both paragraphs, while \tx keeps
    // 5040 and 2880 and the second keeps its \fi360.
    EXPECT_TRUE(saved.contains("\\li1440\\tqr\\tx5040 ")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\\li1440\\fi360\\tx2880 ")) << saved.toStdString();
    doc.undo();  // one step
    // Both the indent and the places of the stops must return with that single Undo. If adjusting
    // the stops were a step of its own, one of these two checks would fail.
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().leftMargin(), rtf::pixelsFromTwips(720));
    EXPECT_EQ(tabbed(), stops);
}

TEST(TabsDialog, SetsAndClearsStopsWithAlignmentAndLeader)
{
    Locale inches(QLocale(QLocale::English, QLocale::UnitedStates));
    Text t;
    t.select(2, 14);
    TabsDialog dialog(t.edit.textCursor());
    EXPECT_TRUE(dialog.stops().isEmpty());
    auto set = [&](double inchesAt, int alignment, int leader) {
        dialog.position()->setValue(inchesAt);
        dialog.alignment()->setCurrentIndex(alignment);
        dialog.leader()->setCurrentIndex(leader);
        dialog.setStop();
    };
    set(3, 3, 0);                     // decimal
    set(1, 1, 1);                     // centred, dots
    set(2, 2, 0);                     // right
    set(2, 2, 3);                     // the same place again: replaces it
    // The list runs by position, not in the order of setting: the stop at 3 in was set first but
    // is the last row. Setting 2 in twice left one entry, so there are three rows and this one is
    // index 2.
    dialog.list()->setCurrentRow(2);  // 3 in
    dialog.clearStop();
    // The interval belongs to the document, not to the paragraphs, and is read back from there: a
    // quarter of an inch is 360 twips.
    dialog.defaultInterval()->setValue(0.25);
    dialog.apply(t.edit.textCursor());
    // Positions are in twips from the margin, so 1 in is 1440 and 2 in is 2880. The last number is
    // the leader's index, and the stop at 2 in has the 3 of its second setting.
    const QList<TabStop> expected = {{1440, QTextOption::CenterTab, 1},
                                     {2880, QTextOption::RightTab, 3}};
    EXPECT_EQ(tabStops(t.block(0)), expected);
    EXPECT_EQ(tabStops(t.block(1)), expected);
    EXPECT_NEAR(rtf::defaultTab(*t.edit.document()), 360, 0.5);

    TabsDialog again(t.edit.textCursor());
    EXPECT_EQ(again.stops(), expected);
    again.clearAll();
    again.apply(t.edit.textCursor());
    EXPECT_TRUE(tabStops(t.block(1)).isEmpty());
}

TEST(ListDialog, MakesAListOfTheChosenStyleLevelAndStart)
{
    Text t;
    t.select(2, 14);
    ListDialog dialog(t.edit.textCursor());
    // Looked up through styles(), so the test holds whatever order the styles are offered in.
    // Index 0, used further down, is the entry for no list.
    dialog.style()->setCurrentIndex(
        int(ListDialog::styles().indexOf(QTextListFormat::ListLowerAlpha)));
    dialog.level()->setValue(2);
    dialog.start()->setValue(3);
    dialog.apply(t.edit.textCursor());
    const QTextList* list = t.edit.document()->begin().textList();
    ASSERT_NE(list, nullptr);
    // The same object for both paragraphs: they must be items of one list, or the numbering would
    // start again at the second.
    EXPECT_EQ(list, t.edit.document()->lastBlock().textList());
    EXPECT_EQ(list->format().style(), QTextListFormat::ListLowerAlpha);
    EXPECT_EQ(list->format().indent(), 2);
    // The start is kept in a property of our own on the list's format, which the RTF code shares.
    EXPECT_EQ(list->format().intProperty(rtf::ListStartProperty), 3);

    ListDialog none(t.edit.textCursor());
    EXPECT_EQ(none.level()->value(), 2);
    none.style()->setCurrentIndex(0);
    none.apply(t.edit.textCursor());
    EXPECT_EQ(t.edit.document()->begin().textList(), nullptr);
}

TEST(DateTimeDialog, ListsTheDateAndTimeInTheLocalesFormsAndInsertsTheChosenOne)
{
    Locale british(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Chosen so that the forms can be told apart: 3 January shows whether day or month comes
    // first, and an afternoon hour whether the clock has 24 hours.
    const QDateTime when(QDate(2027, 1, 3), QTime(14, 5));
    const QStringList forms = DateTimeDialog::forms(when);
    EXPECT_TRUE(forms.contains(QStringLiteral("03/01/2027"))) << forms.join('|').toStdString();
    EXPECT_TRUE(forms.contains(QStringLiteral("2027-01-03")));
    EXPECT_TRUE(forms.contains(QStringLiteral("14:05")));
    Text t;
    t.select(6, 10);
    DateTimeDialog dialog(when);
    // The rows are in the order forms() gives for the same moment, so an index there is a row
    // here. apply() then puts the chosen text in place of the selected "beta".
    dialog.list()->setCurrentRow(int(forms.indexOf(QStringLiteral("2027-01-03"))));
    dialog.apply(t.edit);
    EXPECT_EQ(t.edit.document()->begin().text(), QStringLiteral("alpha 2027-01-03"));
}

TEST(LinkDialog, MakesEditsAndRemovesALink)
{
    Text t;
    t.select(6, 10);
    LinkDialog dialog(t.edit.textCursor());
    EXPECT_EQ(dialog.text()->text(), QStringLiteral("beta"));
    EXPECT_FALSE(dialog.removeButton()->isEnabled());
    // A space in the host makes the address invalid. The dialog must refuse it and quote it, and
    // the same dialog then takes a corrected address.
    dialog.address()->setText(QStringLiteral("http://exa mple.org/"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.error()->text().contains(QStringLiteral("exa mple")));
    dialog.address()->setText(QStringLiteral("example.org/b"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.apply(t.edit);
    EXPECT_EQ(t.charAt(7).anchorHref(), QStringLiteral("http://example.org/b"));
    EXPECT_EQ(t.charAt(7).underlineStyle(), QTextCharFormat::SingleUnderline);
    // The last letter of "alpha": the link must cover the selection and nothing before it.
    EXPECT_FALSE(t.charAt(4).isAnchor());

    // With the caret in the link, the dialog edits the whole link.
    t.select(8, 8);
    LinkDialog edit(t.edit.textCursor());
    EXPECT_EQ(edit.text()->text(), QStringLiteral("beta"));
    EXPECT_EQ(edit.address()->text(), QStringLiteral("http://example.org/b"));
    EXPECT_TRUE(edit.removeButton()->isEnabled());
    edit.text()->setText(QStringLiteral("BETA!"));
    edit.address()->setText(QStringLiteral("someone@example.org"));
    edit.apply(t.edit);
    EXPECT_EQ(t.edit.document()->begin().text(), QStringLiteral("alpha BETA!"));
    // The new text is one character longer than "beta", so 10 is the "!". It must belong to the
    // link as well, not only the four places the old text had.
    EXPECT_EQ(t.charAt(10).anchorHref(), QStringLiteral("mailto:someone@example.org"));

    t.select(7, 7);
    EXPECT_TRUE(removeLink(t.edit));
    EXPECT_FALSE(t.charAt(7).isAnchor());
    // The underline came with the link and has to go with it; the text itself stays.
    EXPECT_EQ(t.charAt(7).underlineStyle(), QTextCharFormat::NoUnderline);
}

TEST(Links, OnlyWebMailAndAllowedDocumentLinksOpenAfterOneQuestion)
{
    struct Case {
        const char* href;
        bool fileAllowed;
        bool asked;
        bool opened;
        const char* messagePart;  // what a refusal names
    };
    const Case cases[] = {
        {"https://example.org/", false, true, true, nullptr},
        {"http://example.org/", false, true, true, nullptr},
        {"mailto:a@example.org", false, true, true, nullptr},
        {"file:///tmp/a.odt", true, true, true, nullptr},
        {"file:///tmp/run.sh", false, false, false, "/tmp/run.sh"},
        {"javascript:alert(1)", false, false, false, "javascript"},
        {"ftp://example.org/x", false, false, false, "ftp"},
        {"/usr/bin/xterm", false, false, false, "/usr/bin/xterm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        Text t;
        TextControls* controls = TextControls::of(&t.edit);
        QStringList questions;
        QList<QUrl> launched;
        // All three seams are replaced, so no question box opens and no program starts. The
        // question is answered yes each time, so a link that stays shut was refused by the rules
        // and not by the user.
        controls->setQuestion([&](const QString& q) {
            questions << q;
            return true;
        });
        controls->setLauncher([&](const QUrl& url, QString*) {
            launched << url;
            return true;
        });
        controls->setFileCheck([&](const QString&, QString* why) {
            *why = QStringLiteral("not a document");
            return c.fileAllowed;
        });
        EXPECT_EQ(controls->followLink(QString::fromUtf8(c.href)), c.opened);
        // A refused link must not even be asked about: the refusal comes before the question and
        // is told as a message instead.
        EXPECT_EQ(questions.size(), c.asked ? 1 : 0);
        EXPECT_EQ(launched.size(), c.opened ? 1 : 0);
        if (c.asked) {
            const QUrl url(QString::fromUtf8(c.href));
            // For a file the question names the plain path, /tmp/a.odt, and not the file: address;
            // for the others it names the address as written.
            EXPECT_TRUE(questions.front().contains(url.isLocalFile() ? url.toLocalFile()
                                                                     : QString::fromUtf8(c.href)));
        }
        if (c.messagePart) {
            ASSERT_EQ(t.messages.size(), 1);
            EXPECT_TRUE(t.messages.front().contains(QString::fromUtf8(c.messagePart)))
                << t.messages.front().toStdString();
        }
    }
}

TEST(Links, CtrlClickAsksAndANoOpensNothing)
{
    Text t;
    ASSERT_TRUE(rtf::read(R"({\rtf1 see {\field{\*\fldinst HYPERLINK "https://example.org/"})"
                          R"({\fldrslt the site}} now\par})",
                          *t.edit.document()));
    TextControls* controls = TextControls::of(&t.edit);
    int asked = 0, launched = 0;
    // Counts the question and answers no, so the launcher's count must stay at 0 even after
    // Ctrl+click.
    controls->setQuestion([&](const QString&) { return ++asked, false; });
    controls->setLauncher([&](const QUrl&, QString*) { return ++launched, true; });
    t.edit.resize(400, 200);
    t.edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.edit));
    QTextCursor onLink(t.edit.document());
    // "the site" starts at 4, so 6 is inside its first word. The point is in the viewport's
    // coordinates, which anchorAt() and the mouse events below expect as well.
    onLink.setPosition(6);
    const QPoint at = t.edit.cursorRect(onLink).center();
    EXPECT_EQ(t.edit.anchorAt(at), QStringLiteral("https://example.org/"));
    // Over the link the pointer is a hand and the tooltip names the address.
    QTest::mouseMove(t.edit.viewport(), at);
    EXPECT_EQ(t.edit.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Sent by hand, so that the test need not wait for the delay before a tooltip.
    QHelpEvent help(QEvent::ToolTip, at, t.edit.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(t.edit.viewport(), &help);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("https://example.org/")));
    QToolTip::hideText();
    QTest::mouseClick(t.edit.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(asked, 0);  // a plain click places the caret
    QTest::mouseClick(t.edit.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(launched, 0);
    // The link has no look of its own in the file: it is shown underlined in the link colour.
    QCoreApplication::processEvents();
    // The look is laid over the text as an extra selection and is not a format in the document, so
    // neither saving nor Undo sees it.
    const QList<QTextEdit::ExtraSelection> shown = t.edit.extraSelections();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().cursor.selectedText(), QStringLiteral("the site"));
    EXPECT_EQ(shown.front().format.foreground().color(), t.edit.palette().color(QPalette::Link));
    EXPECT_FALSE(t.charAt(6).fontUnderline());  // the document itself is unchanged
    // A document the edit is given is styled too.
    QTextDocument other;
    ASSERT_TRUE(rtf::read(R"({\rtf1 {\field{\*\fldinst HYPERLINK "https://example.org/"})"
                          R"({\fldrslt elsewhere}}\par})",
                          other));
    QTextDocument own;
    // Copied while the first document still exists: the next call makes the edit delete it.
    QTextCursor(&own).insertFragment(QTextDocumentFragment(t.edit.document()));
    t.edit.setDocument(&other);  // lets go of its first document, which it owned
    QCoreApplication::processEvents();
    ASSERT_EQ(t.edit.extraSelections().size(), 1);
    EXPECT_EQ(t.edit.extraSelections().front().cursor.selectedText(), QStringLiteral("elsewhere"));
    t.edit.setDocument(&own);
    QCoreApplication::processEvents();
    ASSERT_EQ(t.edit.extraSelections().size(), 1);
    // The styling follows edits: text typed before the link, then the link's own text.
    QTextCursor(t.edit.document()).insertText(QStringLiteral("well, "));
    // Checked without processing events first, unlike after a change of document: an edit must
    // restyle the links before insertText() returns.
    ASSERT_EQ(t.edit.extraSelections().size(), 1);
    EXPECT_EQ(t.edit.extraSelections().front().cursor.selectedText(), QStringLiteral("the site"));
    QTextCursor inLink(t.edit.document());
    // With "well, " in front the link starts at 10, so 13 is just after "the", inside the link.
    // What is inserted there takes the link's format and must be styled as part of it.
    inLink.setPosition(13);
    inLink.insertText(QStringLiteral("X"));
    ASSERT_EQ(t.edit.extraSelections().size(), 1);
    EXPECT_EQ(t.edit.extraSelections().front().cursor.selectedText(), QStringLiteral("theX site"));
    // Locals go in reverse order, so both documents would be destroyed before the edit that still
    // shows one of them. Given null, the edit makes a new document of its own.
    t.edit.setDocument(nullptr);  // before `own` and `other` go
}

}  // namespace
}  // namespace richedit::test
