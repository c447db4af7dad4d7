// Spelling as you type: words and languages against the test's own small dictionaries, the
// underline that lives only on screen, and the context menu's entries.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "fixtures.h"
#include "richedit/longlinewrap.h"
#include "richedit/longtext.h"
#include "richedit/richtextedit.h"
#include "richedit/spelling.h"
#include "richedit/spellunderline.h"
#include "richedit/textbridge.h"

namespace richedit::test {
namespace {

// Without a parent the caller owns the checker until it gives it one.
SpellChecker* makeChecker(QObject* parent = nullptr)
{
    auto* checker = new SpellChecker({QStringLiteral(QN_TEST_DICTIONARIES)});
    checker->setParent(parent);
    return checker;
}

// The word is UTF-8, the language a locale name that may be empty, and misspelt is the answer
// expected.
struct WordCase {
    const char* word;
    const char* language;
    bool misspelt;
};

TEST(Spelling, EachWordIsCheckedInItsLanguageAndOnlyWhereThereIsADictionary)
{
    SpellChecker checker({QStringLiteral(QN_TEST_DICTIONARIES)});
    // The same word gets different answers by language: "colour" is wrong in en_US and right in
    // en_GB, which may also be spelt en-GB. A language with no dictionary, or none at all, never
    // makes a word wrong.
    const WordCase cases[] = {
        {"color", "en_US", false},  {"colour", "en_US", true}, {"colour", "en_GB", false},
        {"colour", "en-GB", false}, {"Haus", "de_DE", false},  {"house", "de_DE", true},
        {"teh", "en_US", true},     {"The", "en_US", false},   {"don't", "en_US", false},
        {"don’t", "en_US", false},   // the typographic apostrophe is the same word
        {"maison", "fr_FR", false},  // no dictionary: nothing is wrong
        {"house", "", false},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " in " + c.language);
        EXPECT_EQ(checker.isMisspelt(QString::fromUtf8(c.word), QString::fromLatin1(c.language)),
                  c.misspelt);
    }
    EXPECT_TRUE(checker.hasLanguage("en_GB"));
    EXPECT_FALSE(checker.hasLanguage("fr_FR"));
}

TEST(Spelling, NumbersHexadecimalCapitalsAndAddressesAreLeftAlone)
{
    // The words are those left to check, in text order. Words with digits, all capitals or a
    // capital inside, addresses and long encoded runs drop out. An apostrophe stays within its
    // word while a hyphen splits it, so "well-known" gives two.
    struct Case {
        const char* paragraph;
        QStringList words;
    } const cases[] = {
        {"call 555-1234 now", {"call", "now"}},
        {"A43DA89F03BD63F65F8820E001E3 deadbeefcafe mp3 x86_64", {}},
        {"NASA and the UN agree", {"and", "the", "agree"}},
        {"see https://exmaple.com/teh or www.exmaple.org, mail me@exmaple.org",
         {"see", "or", "mail"}},
        {"don't l’homme well-known", {"don't", "l’homme", "well", "known"}},
        {"a I", {}},  // a single letter is no word to check
        {"an iPhone from McIntosh", {"an", "from"}},
        {"SGVsbG8sIHdvcmxkIQ+QWxhZGRpbjpvcGVuIHNlc2FtZQ/QmFzZTY0IGlzIG5vdCBwcm9zZQ+c2Vjb25kIGxpbmU "
         "ok",
         {"ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paragraph);
        // Spans count UTF-16 units, so the text must be decoded before they are cut out: the
        // typographic apostrophe is three bytes in UTF-8 but one unit here.
        const QString text = QString::fromUtf8(c.paragraph);
        QStringList found;
        for (const WordSpan& w : SpellChecker::checkableWords(text))
            found << text.mid(w.start, w.length);
        EXPECT_EQ(found, c.words);
    }
}

// Collects the wavy ranges from each block's layout formats, which are drawn over the text but are
// no part of the document's character formats. The words come in document order.
QStringList underlined(const QTextDocument& doc)
{
    QStringList words;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                words << b.text().mid(r.start, r.length);
    return words;
}

// An editor with its checker and underliner, loaded from RTF and already checked when the
// constructor returns. The checker is made first, without a parent, and then handed to the editor,
// which deletes it along with itself.
struct Window {
    SpellChecker* checker = makeChecker();
    RichTextEdit edit;
    SpellUnderline* spelling;

    explicit Window(const QByteArray& rtfText)
    {
        checker->setParent(&edit);
        rtf::read(rtfText, *edit.document());
        // Undo steps and the modified mark are cleared after loading, so that whatever a test
        // finds of them later came from spelling or editing.
        edit.document()->clearUndoRedoStacks();
        edit.document()->setModified(false);
        spelling = new SpellUnderline(&edit, *checker);
        spelling->checkAll();
    }
    // Gives the first, case-sensitive match, or -1 if there is none. Callers add 1 to land inside
    // the word rather than at its edge.
    int positionOf(const QString& word) const
    {
        return int(edit.document()->toPlainText().indexOf(word));
    }
};

// Language codes 1033, 1031 and 1036 are US English, German and French. Three words are to be
// marked: "teh", "Hauss" and the British "Colour" in US text. "zzzq" is exempt through \noproof,
// and "maizon" because there is no French dictionary. The space before "Colour" only ends the \par
// control word and is not text.
const QByteArray kMixed = R"({\rtf1\deff0{\fonttbl{\f0 Arial;}}\lang1033 The {\b teh} cat )"
                          R"({\lang1031 Haus Hauss} {\noproof zzzq} {\lang1036 maizon}\par)"
                          R"( Colour sat\par})";

TEST(Spelling, MisspeltWordsAreUnderlinedOnScreenOnly)
{
    Window w(kMixed);
    EXPECT_EQ(underlined(*w.edit.document()), QStringList({"teh", "Hauss", "Colour"}));

    // Nothing of it is the document's: no format, no undo step, no change to save or filter.
    QTextDocument& doc = *w.edit.document();
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isUndoAvailable());
    const QByteArray saved = rtf::write(doc);
    EXPECT_FALSE(saved.contains("\\ulwave"));
    EXPECT_TRUE(saved.contains("\\lang1031"));  // the text keeps the language it was given
    EXPECT_TRUE(saved.contains("\\noproof"));
    // A document that never met a checker serves as the yardstick: both must be written as the
    // same bytes.
    QTextDocument plain;
    rtf::read(kMixed, plain);
    EXPECT_EQ(saved, rtf::write(plain));
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    EXPECT_EQ(selectedTextUtf8(all),
              QByteArray("The teh cat Haus Hauss zzzq maizon\nColour sat\n"));
}

TEST(Spelling, PrintingShowsNoUnderline)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;
    // Prints to PDF and turns that into a grey image at 72 dots per inch, named after the given
    // name without a page number.
    const auto pageOf = [&](RichTextEdit& edit, const QString& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name + ".pdf"));
        EXPECT_TRUE(edit.printTo(printer));
        QProcess render;
        render.start("pdftoppm", {"-r", "72", "-gray", "-png", "-singlefile",
                                  dir.filePath(name + ".pdf"), dir.filePath(name)});
        render.waitForFinished();
        return QImage(dir.filePath(name + ".png"));
    };
    Window checked(kMixed);
    // Without an underline on screen, the comparison of the two pages would prove nothing.
    ASSERT_FALSE(underlined(*checked.edit.document()).isEmpty());
    RichTextEdit unchecked;
    rtf::read(kMixed, *unchecked.document());
    const QImage a = pageOf(checked.edit, "checked"), b = pageOf(unchecked, "unchecked");
    // Two images that failed to load would compare equal, so an empty one has to stop the test
    // first.
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a, b);
}

TEST(Spelling, ASuggestionReplacesTheWordKeepingItsFormatAsOneUndoStep)
{
    Window w(kMixed);
    QMenu menu;
    menu.addAction("Undo");
    w.spelling->addEntries(menu, w.positionOf("teh") + 1);
    const QList<QAction*> actions = menu.actions();
    // Guards the access to the first entry, which is the best suggestion.
    ASSERT_GE(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), "the");
    EXPECT_EQ(actions.last()->text(), "Undo");  // the spelling entries come first
    QStringList texts;
    for (QAction* a : actions) texts << a->text();
    EXPECT_TRUE(texts.contains("Ignore All"));
    EXPECT_TRUE(texts.contains("Add to Dictionary"));

    actions[0]->trigger();
    QTextDocument& doc = *w.edit.document();
    EXPECT_TRUE(doc.toPlainText().startsWith("The the cat"));
    QTextCursor c(&doc);
    // A cursor reports the format of the character before it. In "The the cat" the match is at 4,
    // so position 5 reads the bold "t", where 4 would read the plain space.
    c.setPosition(w.positionOf("the cat") + 1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    w.spelling->checkAll();
    EXPECT_EQ(underlined(doc), QStringList({"Hauss", "Colour"}));
    // One undo brings the old word back and leaves nothing more to undo, so the replacement was a
    // single step.
    doc.undo();
    EXPECT_TRUE(doc.toPlainText().startsWith("The teh cat"));
    EXPECT_FALSE(doc.isUndoAvailable());

    QMenu right;
    w.spelling->addEntries(right, w.positionOf("cat") + 1);  // a word spelt right
    ASSERT_EQ(right.actions().size(), 1);
    QAction* toggle = right.actions().first();
    EXPECT_EQ(toggle->text(), "Check Spelling as You Type");
    EXPECT_TRUE(toggle->isChecked());
    // Triggering the checked entry turns the checker off, and the next full check then removes the
    // underlines already there.
    toggle->trigger();
    EXPECT_FALSE(w.checker->isEnabled());
    w.spelling->checkAll();
    EXPECT_TRUE(underlined(doc).isEmpty());
}

TEST(Spelling, IgnoreAllLastsUntilQuitAndAddedWordsSurviveARestart)
{
    QTemporaryDir dir;
    // The "data" folder does not exist yet in the fresh directory, so saving the first word has to
    // create it.
    const QString words = dir.filePath("data/words.txt");
    {
        // The block ends the first session: window and checker are gone before the file is read.
        Window w(kMixed);
        w.checker->setPersonalWordsFile(words);
        QMenu menu;
        w.spelling->addEntries(menu, w.positionOf("Hauss") + 1);
        for (QAction* a : menu.actions())
            if (a->text() == "Ignore All") a->trigger();
        QMenu again;
        w.spelling->addEntries(again, w.positionOf("Colour") + 1);
        for (QAction* a : again.actions())
            if (a->text() == "Add to Dictionary") a->trigger();
        w.spelling->checkAll();
        // "Hauss" is ignored and "Colour" added, which leaves one of the three marked words.
        EXPECT_EQ(underlined(*w.edit.document()), QStringList({"teh"}));
    }
    QFile file(words);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the added word is stored, one to a line; the ignored one leaves no trace.
    EXPECT_EQ(file.readAll(), QByteArray("Colour\n"));

    // A new checker reading the same file plays the part of the restarted program.
    SpellChecker restarted({QStringLiteral(QN_TEST_DICTIONARIES)});
    restarted.setPersonalWordsFile(words);
    EXPECT_FALSE(restarted.isMisspelt(u"Colour", "en_US"));
    EXPECT_TRUE(restarted.isMisspelt(u"Hauss", "de_DE"));  // ignored only until qn quit
}

TEST(Spelling, TurnedOffOrInAVeryLongParagraphNothingIsUnderlined)
{
    Window w(kMixed);
    // Switching takes effect on the underlines through checkAll, so each change is followed by a
    // full check.
    w.checker->setEnabled(false);
    w.spelling->checkAll();
    EXPECT_TRUE(underlined(*w.edit.document()).isEmpty());
    w.checker->setEnabled(true);
    w.spelling->checkAll();
    EXPECT_EQ(underlined(*w.edit.document()).size(), 3);

    QString longParagraph;
    while (longParagraph.size() <= longtext::kDrawnParagraph) longParagraph += "teh cat ";
    // Both paragraphs contain "teh", but the second is just over the limit. Exactly one underline
    // therefore means that the short paragraph was checked and the long one skipped.
    Window big("{\\rtf1 teh\\par " + longParagraph.toLatin1() + "}");
    EXPECT_EQ(underlined(*big.edit.document()), QStringList({"teh"}));
}

TEST(Spelling, TheWordBeingTypedIsMarkedOnceTheCursorLeavesIt)
{
    Window w("{\\rtf1 The cat\\par}");
    w.edit.show();
    // Key clicks go to the widget as real typing would, so it is shown and focused first.
    w.edit.setFocus();
    QTextCursor c = w.edit.textCursor();
    c.movePosition(QTextCursor::End);
    w.edit.setTextCursor(c);
    QTest::keyClicks(&w.edit, " mtt");
    // The cursor still touches the end of "mtt", so even a full check leaves the word unmarked.
    // The space typed next moves the cursor off it.
    w.spelling->checkAll();
    EXPECT_TRUE(underlined(*w.edit.document()).isEmpty());
    QTest::keyClick(&w.edit, Qt::Key_Space);
    w.spelling->checkAll();
    EXPECT_EQ(underlined(*w.edit.document()), QStringList({"mtt"}));
}

}  // namespace
}  // namespace richedit::test
