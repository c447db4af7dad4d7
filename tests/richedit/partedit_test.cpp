// Headers, footers and notes edited through PageParts and its dialog: each change is one undo
// step, marks the document modified, is written as a kept group and reads back the same, in qn
// and in the office suite.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "fixtures.h"
#include "richedit/partedit.h"
#include "richedit/richtextedit.h"
#include "richedit/textcontrols.h"
#include "rtf/extras.h"
#include "rtf/partwriting.h"

namespace richedit::test {
namespace {

// A first page header of its own, a header and a footer in Windows-1251, two footnotes and
// an endnote.
const QByteArray kFile =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
    "{\\f1\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\titlepg\n"
    "{\\header\\pard\\plain\\f1 Running head\\par}\n"
    "{\\headerf\\pard\\plain\\f1\\cf1 First head\\par}\n"
    "{\\footer\\pard\\plain \\'cf\\'ca footer\\par}\n"
    "\\pard\\plain One{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} First note.} two"
    "{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Second note.} three"
    "{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} Third note.}\\par}";

// One note mark as a test sees it. The defaulted comparison lets whole lists of notes be compared
// in one go, order included; a note's character formatting plays no part in it.
struct Note {
    QString mark;
    QString text;
    bool endnote = false;
    bool operator==(const Note&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Note. A failed comparison then prints "3: Third note. (end)" and not raw bytes.
void PrintTo(const Note& n, std::ostream* os)
{
    *os << n.mark.toStdString() << ": " << n.text.toStdString() << (n.endnote ? " (end)" : "");
}

// Collects the notes in document order by walking the text fragments. Two marks side by side still
// come out as two notes, since their formats differ and Qt joins only neighbouring characters of
// equal format.
std::vector<Note> notesOf(const QTextDocument& doc)
{
    std::vector<Note> notes;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.hasProperty(rtf::NoteGroupProperty)) continue;
            QTextDocument text;
            // The kept group is read with the extras of the document it came from, into a scratch
            // document, so the check covers what is stored for the note and not just the mark in
            // the body.
            EXPECT_TRUE(rtf::readKeptGroup(rtf::extrasOf(doc),
                                           f.property(rtf::NoteGroupProperty).toByteArray(), text));
            // A mark holds its number twice, as the visible text and as a property. Checking them
            // here means that a renumbering which updates just one of the two fails in every test
            // that lists the notes.
            EXPECT_EQ(f.intProperty(rtf::NoteNumberProperty), it.fragment().text().toInt());
            notes.push_back(
                {it.fragment().text(), text.toPlainText(), f.boolProperty(rtf::NoteEndProperty)});
        }
    return notes;
}

// The text of the document's part of `kind` in section 0; "<none>" when it has none.
QString partText(const QTextDocument& doc, const QByteArray& kind, QTextDocument* into = nullptr)
{
    const rtf::DocumentExtras extras = rtf::extrasOf(doc);
    for (const rtf::PagePart& p : extras.pageParts)
        if (p.kind == kind && p.section == 0) {
            // Scratch target for callers that want the plain text alone; with `into` the parsed
            // part stays with the caller, who can then look at its fonts and fields.
            QTextDocument own;
            QTextDocument& text = into ? *into : own;
            EXPECT_TRUE(rtf::readKeptGroup(extras, p.group, text));
            return text.toPlainText();
        }
    // A marker and not an empty string, so that a part that has gone can be told from one that is
    // there without text.
    return QStringLiteral("<none>");
}

// The document written and read back.
struct ReadBack {
    // Filled by the constructor, because a QTextDocument can't be copied or returned by value. In
    // `ReadBack(x).doc` it lives to the end of the full expression, long enough to be passed to
    // notesOf or partText.
    QTextDocument doc;
    explicit ReadBack(const QTextDocument& from) { EXPECT_TRUE(rtf::read(rtf::write(from), doc)); }
};

// An edit loaded with kFile, with a scripted user in place of a real dialog. A test sets `user`
// and `accept`, then calls an edit method on `parts`, which hands its dialog to the runner.
struct Edited {
    RichTextEdit edit;
    PageParts* parts = nullptr;
    std::function<void(PartDialog&)> user;  // what the user does in the next dialog
    bool accept = true;

    Edited()
    {
        EXPECT_TRUE(rtf::read(kFile, *edit.document()));
        edit.document()->clearUndoRedoStacks();
        // Set after the undo stack is cleared, so that the unmodified state is the one with
        // nothing to undo. Tests rely on this when they expect isModified() to be false again
        // after the last undo.
        edit.document()->setModified(false);
        parts = new PageParts(&edit);
        // The runner looks up `user` and `accept` at the time of the call, so a test can change
        // them between two edits. It holds `this`, so an Edited must stay where it was made. The
        // returned value stands for the dialog being accepted or cancelled.
        parts->setDialogRunner([this](PartDialog& dialog) {
            if (user) user(dialog);
            return accept;
        });
    }
    QTextDocument& doc() { return *edit.document(); }
    // Position just before the n-th mark, counting from 1, or -1 when there are fewer. The body of
    // kFile reads "One1 two2 three3", so mark 1 is at 3, mark 2 at 8 and mark 3 at 15; adding 1
    // gives the position after a one-digit mark.
    int markPosition(int n)
    {
        int seen = 0;
        for (QTextBlock b = doc().begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().hasProperty(rtf::NoteGroupProperty) && ++seen == n)
                    return it.fragment().position();
        return -1;
    }
    void caretAt(int position)
    {
        QTextCursor c(&doc());
        c.setPosition(position);
        edit.setTextCursor(c);
    }
};

void replaceText(PartDialog& dialog, const QString& text)
{
    // The selection has to be made first: textCursor() returns a copy that carries it, and
    // insertText then replaces what is selected. The editor's own cursor ends up after the new
    // text, so a following insert continues from there.
    dialog.editor()->selectAll();
    dialog.editor()->textCursor().insertText(text);
}

// The notes of kFile before any edit. Footnotes and endnotes share one run of numbers here: the
// endnote is 3, not 1.
const std::vector<Note> kNotes{
    {"1", "First note.", false}, {"2", "Second note.", false}, {"3", "Third note.", true}};

TEST(PageParts, OffersThePartsTheFileHasAndThoseItsPagesCallFor)
{
    const struct {
        const char* what;
        bool titlePage, facingPages;
        QList<rtf::PagePart> parts;
        // Expected choices in the order offered, written as kind and section index. A title page
        // adds the "f" kinds, and facing pages put "l" and "r" kinds in place of the plain ones. A
        // part the file already has is offered even if its pages don't call for it, as with
        // "footerr0"; section 2 gets its header but no footer.
        QStringList kinds;
    } cases[] = {
        {"plain", false, false, {}, {"header0", "footer0"}},
        {"first page", true, false, {}, {"header0", "headerf0", "footer0", "footerf0"}},
        {"facing pages", false, true, {}, {"headerl0", "headerr0", "footerl0", "footerr0"}},
        {"a later section's own",
         false,
         false,
         {{"footerr", "{\\footerr x}", 0}, {"header", "{\\header y}", 2}},
         {"header0", "footer0", "footerr0", "header2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        rtf::DocumentExtras extras;
        extras.titlePage = c.titlePage;
        extras.facingPages = c.facingPages;
        extras.pageParts = c.parts;
        rtf::setExtras(doc, extras);
        QStringList kinds;
        for (const PartChoice& choice : PageParts::choices(doc))
            kinds << QString::fromLatin1(choice.kind) + QString::number(choice.section);
        EXPECT_EQ(kinds, c.kinds);
    }
    QTextDocument sections;
    rtf::DocumentExtras extras;
    extras.pageParts = {{"header", "{\\header y}", 2}};
    rtf::setExtras(sections, extras);
    // The section index counts from 0 and the label from 1, so a part stored with section 2 is
    // shown as Section 3.
    EXPECT_EQ(PageParts::choices(sections).last().label, "&Header (Section 3)");
}

TEST(PageParts, TheMenuOffersPartsAndTheNoteUnderThePointer)
{
    Edited e;
    QTextCursor onMark(&e.doc());
    // Just behind the digit of mark 2, at position 9, where a cursor's character format is that of
    // the mark before it.
    onMark.setPosition(e.markPosition(2) + 1);
    std::unique_ptr<QMenu> menu(TextControls::of(&e.edit)->createMenu(onMark));
    QStringList texts;
    QMenu* parts = nullptr;
    for (QAction* a : menu->actions()) {
        texts << a->text();
        // Keeps the last submenu met, so the check further down depends on the headers and footers
        // entry being the last one that has a submenu.
        if (a->menu()) parts = a->menu();
    }
    for (const char* entry : {"Headers and F&ooters", "Edit &Note...", "Delete No&te",
                              "Insert Foot&note...", "Insert &Endnote..."})
        EXPECT_TRUE(texts.contains(entry)) << entry;
    ASSERT_NE(parts, nullptr);
    QStringList kinds;
    for (QAction* a : parts->actions()) kinds << a->text();
    // The two first page entries are here because kFile has \titlepg.
    EXPECT_EQ(kinds,
              (QStringList{"&Header", "First Page He&ader", "&Footer", "First Page Foo&ter"}));

    // A new cursor starts at position 0, in front of "One" and away from any mark, so the note
    // entries for an existing mark must not be offered.
    QTextCursor onText(&e.doc());
    std::unique_ptr<QMenu> plain(TextControls::of(&e.edit)->createMenu(onText));
    for (QAction* a : plain->actions()) EXPECT_NE(a->text(), "Delete No&te");
}

TEST(PageParts, AnEditedHeaderKeepsItsFormattingAndPageFieldsAndIsOneUndoStep)
{
    Edited e;
    const QString footer = partText(e.doc(), "footer");
    // The bytes CF and CA become two Cyrillic letters in Windows-1251. The text is kept to show,
    // after the round trip, that editing the header left the footer alone.
    EXPECT_EQ(footer, QString::fromUtf8("\u041f\u041a footer"));
    e.user = [](PartDialog& dialog) {
        EXPECT_EQ(dialog.editor()->toPlainText(), "Running head");
        replaceText(dialog, "Page ");
        // False inserts the number of the current page and true the number of pages, as the PAGE
        // and NUMPAGES instructions checked below show. Both appear as "1" in the dialog.
        dialog.insertPageField(false);
        dialog.editor()->textCursor().insertText(" of ");
        dialog.insertPageField(true);
        // The fields are shaded, unlike typed digits.
        QStringList shaded;
        for (const QTextEdit::ExtraSelection& s : dialog.editor()->extraSelections())
            shaded << s.cursor.selectedText();
        EXPECT_EQ(shaded, (QStringList{"1", "1"}));
        // The body's formatting keys work here too.
        QTextCursor word = dialog.editor()->textCursor();
        // Positions 0 to 4 cover "Page" without the space after it. Bold then makes the word a
        // fragment of its own, which the search below needs.
        word.setPosition(0);
        word.setPosition(4, QTextCursor::KeepAnchor);
        dialog.editor()->setTextCursor(word);
        QTest::keyClick(dialog.editor(), Qt::Key_B, Qt::ControlModifier);
    };
    ASSERT_TRUE(e.parts->editPart({"header", 0, {}}));
    EXPECT_TRUE(e.doc().isModified());
    EXPECT_EQ(partText(e.doc(), "header"), "Page 1 of 1");

    ReadBack back(e.doc());
    QTextDocument header;
    EXPECT_EQ(partText(back.doc, "header", &header), "Page 1 of 1");
    EXPECT_EQ(partText(back.doc, "footer"), footer);  // the others as they were
    EXPECT_EQ(partText(back.doc, "headerf"), "First head");
    QStringList fields;
    bool bold = false;
    for (QTextBlock b = header.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Both fields show the same "1", so their instructions have to tell them apart.
            // Stripping everything but capital letters leaves the bare field name.
            if (f.hasProperty(rtf::FieldInstructionProperty))
                fields << QString::fromLatin1(
                              f.property(rtf::FieldInstructionProperty).toByteArray())
                              .remove(QRegularExpression("[^A-Z]"));
            // Matches only if the fragment is exactly "Page". Had the bold been lost, the word
            // would run on into the following space and `bold` would stay false.
            if (it.fragment().text() == "Page") bold = f.fontWeight() == QFont::Bold;
        }
    EXPECT_EQ(fields, (QStringList{"PAGE", "NUMPAGES"}));
    EXPECT_TRUE(bold);
    EXPECT_EQ(notesOf(back.doc), kNotes);

    e.edit.undo();
    EXPECT_EQ(partText(e.doc(), "header"), "Running head");
    EXPECT_FALSE(e.doc().isModified());
    e.edit.redo();
    EXPECT_EQ(partText(e.doc(), "header"), "Page 1 of 1");
}

TEST(PageParts, AnEditedHeaderKeepsTheLettersOfItsFontsCodePage)
{
    // The code page is the font's, not the document's.
    RichTextEdit edit;
    // The header names no code page for the document, and font 1 alone has charset 204. The six
    // bytes CF D0 C8 CC C5 D0 must therefore be decoded through that font; by the Western code
    // page they would be accented Latin letters.
    ASSERT_TRUE(rtf::read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                          "{\\f1\\fswiss\\fcharset204 Arial;}}"
                          "{\\header\\pard\\plain\\f1 \\'cf\\'d0\\'c8\\'cc\\'c5\\'d0\\par}"
                          "\\pard\\plain\\f1 \\'d2\\'e5\\'ea\\'f1\\'f2\\par}",
                          *edit.document()));
    auto* parts = new PageParts(&edit);
    const QString cyrillic = QString::fromUtf8("\u041f\u0420\u0418\u041c\u0415\u0420");
    QString seen;
    parts->setDialogRunner([&](PartDialog& dialog) {
        seen = dialog.editor()->toPlainText();
        QTextCursor end = dialog.editor()->textCursor();
        end.movePosition(QTextCursor::End);
        end.insertText(QString::fromUtf8(" \u0434\u0430"));
        return true;
    });
    ASSERT_TRUE(parts->editPart({"header", 0, {}}));
    EXPECT_EQ(seen, cyrillic);
    QTextDocument header;
    EXPECT_EQ(partText(ReadBack(*edit.document()).doc, "header", &header),
              cyrillic + QString::fromUtf8(" \u0434\u0430"));
    // At position 1 the cursor reports the format of the first letter, which shows that the font
    // came through along with the text.
    QTextCursor first(&header);
    first.setPosition(1);
    EXPECT_EQ(first.charFormat().fontFamilies().toStringList().value(0), "Arial");
}

TEST(PageParts, AnEmptiedPartGoesAndACancelledDialogChangesNothing)
{
    Edited e;
    e.accept = false;
    e.user = [](PartDialog& dialog) { replaceText(dialog, "ignored"); };
    // The scripted user does change the text, so false here comes from the cancelled dialog. No
    // undo step may be left behind either.
    EXPECT_FALSE(e.parts->editPart({"headerf", 0, {}}));
    EXPECT_FALSE(e.doc().isModified());
    EXPECT_FALSE(e.doc().isUndoAvailable());

    // Accepted as it was, nothing changes either.
    e.accept = true;
    e.user = nullptr;
    // The dialog is accepted this time, yet the result is false: the return value says whether the
    // document changed, not how the dialog was closed.
    EXPECT_FALSE(e.parts->editPart({"header", 0, {}}));
    EXPECT_FALSE(e.parts->editNote(e.markPosition(1)));
    EXPECT_FALSE(e.doc().isModified());
    EXPECT_FALSE(e.doc().isUndoAvailable());

    e.user = [](PartDialog& dialog) {
        dialog.editor()->selectAll();
        QTest::keyClick(dialog.editor(), Qt::Key_Delete);
    };
    ASSERT_TRUE(e.parts->editPart({"headerf", 0, {}}));
    ReadBack back(e.doc());
    EXPECT_EQ(partText(back.doc, "headerf"), "<none>");
    EXPECT_EQ(partText(back.doc, "header"), "Running head");

    // A part the file did not have is made.
    e.user = [](PartDialog& dialog) { replaceText(dialog, "New foot"); };
    ASSERT_TRUE(e.parts->editPart({"footerf", 0, {}}));
    EXPECT_EQ(partText(ReadBack(e.doc()).doc, "footerf"), "New foot");
}

TEST(Notes, DeletingOneNumbersTheRestAgainInOneUndoStep)
{
    Edited e;
    EXPECT_EQ(notesOf(e.doc()), kNotes);
    ASSERT_TRUE(e.parts->deleteNote(e.markPosition(1)));
    const std::vector<Note> left{{"1", "Second note.", false}, {"2", "Third note.", true}};
    EXPECT_EQ(notesOf(e.doc()), left);
    // The body was "One1 two2 three3". With the first mark gone, 2 becomes 1 and 3 becomes 2,
    // while the last note remains an endnote.
    EXPECT_EQ(e.doc().firstBlock().text(), "One two1 three2");
    EXPECT_TRUE(e.doc().isModified());
    EXPECT_EQ(notesOf(ReadBack(e.doc()).doc), left);
    e.edit.undo();
    EXPECT_EQ(notesOf(e.doc()), kNotes);
    EXPECT_FALSE(e.doc().isModified());
}

TEST(Notes, AMarkDeletedByAKeyOrACutNumbersTheRestAgain)
{
    for (const char* how : {"backspace", "delete", "cut"}) {
        SCOPED_TRACE(how);
        Edited e;
        // Mark 2 sits at 8, so Backspace starts from 9 and Delete from 8. The cut takes 7 to 9,
        // the "o" before the mark as well, so that a mark inside a larger selection is covered
        // too.
        const int mark = e.markPosition(2);
        if (how == std::string("backspace")) {
            e.caretAt(mark + 1);
            QTest::keyClick(&e.edit, Qt::Key_Backspace);
        } else if (how == std::string("delete")) {
            e.caretAt(mark);
            QTest::keyClick(&e.edit, Qt::Key_Delete);
        } else {
            e.caretAt(mark - 1);
            QTextCursor c = e.edit.textCursor();
            c.setPosition(mark + 1, QTextCursor::KeepAnchor);
            e.edit.setTextCursor(c);
            e.edit.cut();
        }
        // Renumbering may wait for a posted event, and no event loop runs in this test. Posted
        // events are delivered here before the marks are read.
        QCoreApplication::sendPostedEvents();
        const std::vector<Note> left{{"1", "First note.", false}, {"2", "Third note.", true}};
        EXPECT_EQ(notesOf(e.doc()), left);
        // A cut is a step of its own, and the new numbers another.
        for (int steps = how == std::string("cut") ? 2 : 1; steps > 0; --steps) e.edit.undo();
        // Gives anything the undo posted its chance to run before the checks. A new edit at this
        // point would throw away the steps that Redo needs.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(notesOf(e.doc()), kNotes);
        // The undo is not numbered again: Redo still has the deletion.
        EXPECT_TRUE(e.doc().isRedoAvailable());
        for (int steps = how == std::string("cut") ? 2 : 1; steps > 0; --steps) e.edit.redo();
        EXPECT_EQ(notesOf(e.doc()), left);
    }
}

TEST(Notes, ANewNoteAtTheCaretTakesItsNumberAndTheLaterOnesMoveOn)
{
    for (const bool endnote : {false, true}) {
        SCOPED_TRACE(endnote ? "endnote" : "footnote");
        Edited e;
        // "two" starts at 5 in "One1 two2 three3", so the caret goes to 8, between the word and
        // mark 2. The new note takes number 2 and the later ones become 3 and 4.
        e.caretAt(e.doc().toPlainText().indexOf("two") + 3);
        e.user = [](PartDialog& dialog) {
            // Two inserts in different formats leave the note with more than one fragment; its
            // text must still come back in one piece as "New note".
            dialog.editor()->textCursor().insertText("New ");
            QTextCharFormat italic;
            italic.setFontItalic(true);
            dialog.editor()->textCursor().insertText("note", italic);
        };
        ASSERT_TRUE(e.parts->insertNote(endnote));
        const std::vector<Note> four{{"1", "First note.", false},
                                     {"2", "New note", endnote},
                                     {"3", "Second note.", false},
                                     {"4", "Third note.", true}};
        // The "23" is mark 2 followed by mark 3, not a note number 23.
        EXPECT_EQ(e.doc().firstBlock().text(), "One1 two23 three4");
        EXPECT_EQ(notesOf(e.doc()), four);
        ReadBack back(e.doc());
        EXPECT_EQ(notesOf(back.doc), four);
        // Typing goes on after the mark in the text's own format.
        QTest::keyClicks(&e.edit, "x");
        // The "x" lands between the two marks. If it had taken over the mark's format, it would
        // join the fragment as "2x", which is no number, and notesOf would report it.
        EXPECT_EQ(e.doc().firstBlock().text(), "One1 two2x3 three4");
        EXPECT_EQ(notesOf(e.doc()), four);
        // One undo for the typed letter and one for the inserted note; the renumbering belongs to
        // the second.
        e.edit.undo();
        e.edit.undo();
        EXPECT_EQ(notesOf(e.doc()), kNotes);
        EXPECT_FALSE(e.doc().isModified());
    }
}

TEST(Notes, ADoubleClickOnAMarkEditsItsNoteInAnyScript)
{
    Edited e;
    e.edit.resize(400, 200);
    e.edit.show();
    // The click below needs real coordinates, so the window has to be on screen before the mark's
    // place is asked for.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.edit));
    QTextCursor mark(&e.doc());
    mark.setPosition(e.markPosition(2));
    const QRect at = e.edit.cursorRect(mark);
    const QString cyrillic = QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442.");
    QString seen;
    e.user = [&](PartDialog& dialog) {
        seen = dialog.editor()->toPlainText();
        replaceText(dialog, cyrillic);
    };
    // cursorRect() gives viewport coordinates for the caret in front of the mark. Two pixels to
    // the right of its centre is on the digit itself, and the event goes to the viewport to match.
    QTest::mouseDClick(e.edit.viewport(), Qt::LeftButton, {}, at.center() + QPoint(2, 0));
    EXPECT_EQ(seen, "Second note.");
    const std::vector<Note> edited{
        {"1", "First note.", false}, {"2", cyrillic, false}, {"3", "Third note.", true}};
    EXPECT_EQ(notesOf(e.doc()), edited);
    EXPECT_EQ(notesOf(ReadBack(e.doc()).doc), edited);
    EXPECT_TRUE(e.doc().isModified());
    e.edit.undo();
    EXPECT_EQ(notesOf(e.doc()), kNotes);
}

TEST(PageParts, TheEditedPartsAndNotesPrint)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    Edited e;
    e.user = [](PartDialog& dialog) { replaceText(dialog, "Edited first head"); };
    ASSERT_TRUE(e.parts->editPart({"headerf", 0, {}}));
    e.user = [](PartDialog& dialog) { replaceText(dialog, "Printed note."); };
    // With the caret at the very start, the new footnote comes before the others, so the page has
    // to show an inserted note along with the renumbered ones.
    e.caretAt(0);
    ASSERT_TRUE(e.parts->insertNote(false));
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("parts.pdf"));
    ASSERT_TRUE(e.edit.printTo(printer));
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                           dir.filePath("parts.pdf"), QStringLiteral("-")});
    text.waitForFinished(-1);
    // Runs of spaces and line breaks become single spaces, so a phrase that was wrapped on the
    // page is still found.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    for (const char* shown : {"Edited first head", "Printed note.", "First note.", "Third note."})
        EXPECT_TRUE(printed.contains(shown)) << shown << "\n" << printed.toStdString();
    // The comparison is case-sensitive: "Edited first head" has a small "f", so it doesn't match
    // and only the old header would.
    EXPECT_FALSE(printed.contains("First head"));
}

// What LibreOffice makes of `rtfText` as HTML, spaces run together; empty without soffice.
QString officeHtml(const QByteArray& rtfText, QTemporaryDir& dir)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The caller checks for soffice before it gets here, so an empty result there counts as a
    // failure and not as a reason to skip.
    if (soffice.isEmpty()) return {};
    const QString in = dir.filePath(QStringLiteral("parts.rtf"));
    EXPECT_TRUE(testsupport::writeFile(in, rtfText));
    QProcess office;
    // A profile of its own: another office process on the machine must not take the job.
    office.start(soffice,
                 {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("html"), QStringLiteral("--outdir"), dir.path(), in});
    office.waitForFinished(-1);
    // HTML output may break lines inside a phrase; with whitespace run together, a plain substring
    // search finds it.
    return QString::fromUtf8(testsupport::readFile(dir.filePath(QStringLiteral("parts.html"))))
        .replace(QRegularExpression("\\s+"), " ");
}

TEST(PageParts, TheOfficeSuiteReadsTheEditedPartsAndNotes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    Edited e;
    // Its HTML shows the first page's header.
    e.user = [](PartDialog& dialog) { replaceText(dialog, "Edited head"); };
    ASSERT_TRUE(e.parts->editPart({"headerf", 0, {}}));
    ASSERT_TRUE(e.parts->deleteNote(e.markPosition(1)));
    e.user = [](PartDialog& dialog) { replaceText(dialog, "Edited note."); };
    // After the deletion, mark 1 is the former second note. Editing it replaces "Second note.",
    // which is why that text is among those that must be gone, while "Third note." remains.
    ASSERT_TRUE(e.parts->editNote(e.markPosition(1)));
    QTemporaryDir dir;
    const QString html = officeHtml(rtf::write(e.doc()), dir);
    ASSERT_FALSE(html.isEmpty());
    for (const char* text : {"Edited head", "Edited note.", "Third note."})
        EXPECT_TRUE(html.contains(text)) << text << "\n" << html.toStdString();
    for (const char* gone : {"First head", "First note.", "Second note."})
        EXPECT_FALSE(html.contains(gone)) << gone;
}

}  // namespace
}  // namespace richedit::test
