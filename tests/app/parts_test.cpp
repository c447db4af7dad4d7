// Headers, footers and notes edited in a document window, saved with File Save, and the file
// opened again.
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "fixtures.h"
#include "framework/mdichild.h"
#include "res/resource.h"
#include "richedit/partedit.h"
#include "richedit/richtextedit.h"
#include "richedit/textcontrols.h"
#include "rtf/extras.h"
#include "rtf/partwriting.h"
#include "rtf/rtf.h"

namespace {

// Edits a header and the footnotes of an RTF file through the window's page parts, saves, and
// reads the file again. A dialog runner stands in for the user and types whatever the test last
// put in a shared string. Two free functions then unpack the kept RTF groups of the reopened
// document into plain text for comparison.
class PartsTest : public EditorTest {};

// Gives one entry for each text fragment that carries a note group, as its mark, a colon and the
// note's text, such as "1: Added note.".
QStringList noteTexts(const QTextDocument& doc)
{
    QStringList texts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.hasProperty(rtf::NoteGroupProperty)) continue;
            QTextDocument text;
            rtf::readKeptGroup(rtf::extrasOf(doc), f.property(rtf::NoteGroupProperty).toByteArray(),
                               text);
            texts << it.fragment().text() + ": " + text.toPlainText();
        }
    return texts;
}

// The first header that can be read wins; the result is empty when there is none.
QString headerText(const QTextDocument& doc)
{
    const rtf::DocumentExtras extras = rtf::extrasOf(doc);
    for (const rtf::PagePart& p : extras.pageParts) {
        QTextDocument text;
        if (p.kind == "header" && rtf::readKeptGroup(extras, p.group, text))
            return text.toPlainText();
    }
    return {};
}

TEST_F(PartsTest, EditedPartsAndNotesAreSavedAndOpenAgain)
{
    ASSERT_TRUE(start());
    const QString file = writeFile(
        "parts.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header\\pard Old head\\par}"
                     "\\pard One{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Old note.} two"
                     "\\par}");
    ASSERT_NE(app->openDocumentFile(file), nullptr);
    richedit::RichTextEdit* edit = activeView()->editor();
    richedit::PageParts* parts = richedit::PageParts::of(edit);
    ASSERT_NE(parts, nullptr);
    QString typed;
    // The text is captured by reference, so it must be set before each call that opens a dialog.
    // Inserting over the full selection replaces the old content, and true accepts the dialog.
    parts->setDialogRunner([&](richedit::PartDialog& dialog) {
        dialog.editor()->selectAll();
        dialog.editor()->textCursor().insertText(typed);
        return true;
    });

    // The window's text menu has the entries, the object's verbs aside.
    std::unique_ptr<QMenu> menu(
        richedit::TextControls::of(edit)->createMenu(QTextCursor(edit->document())));
    QStringList entries;
    for (QAction* a : menu->actions()) entries << a->text();
    EXPECT_TRUE(entries.contains("Headers and F&ooters"));
    EXPECT_TRUE(entries.contains("Insert Foot&note..."));

    typed = "New head";
    ASSERT_TRUE(parts->editPart({"header", 0, {}}));
    EXPECT_TRUE(activeDocument()->isModified());
    QTextCursor end(edit->document());
    // A block's length counts its paragraph separator: "One1 two" has length 9, so the end of its
    // text is position 8.
    end.setPosition(edit->document()->firstBlock().length() - 1);
    edit->setTextCursor(end);
    typed = "Added note.";
    ASSERT_TRUE(parts->insertNote(false));
    // Position 4 is just behind the first mark. The text was "One1 two2"; with that note gone, the
    // added one is renumbered to 1.
    ASSERT_TRUE(parts->deleteNote(richedit::PageParts::noteMarkAt(*edit->document(), 4)));
    EXPECT_EQ(edit->document()->firstBlock().text(), "One two1");

    ASSERT_TRUE(mainFrame()->executeCommand(ID_FILE_SAVE));
    EXPECT_FALSE(activeDocument()->isModified());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    activeDocument()->onCloseDocument();
    settle();

    ASSERT_NE(app->openDocumentFile(file), nullptr);
    const QTextDocument& again = *activeView()->editor()->document();
    EXPECT_EQ(again.firstBlock().text(), "One two1");
    // Exactly one entry: the deleted note must not have stayed in the file.
    EXPECT_EQ(noteTexts(again), QStringList{"1: Added note."});
    EXPECT_EQ(headerText(again), "New head");
}

}  // namespace
