// Editing what the page shows besides the body: the document's headers and footers (kept in
// its extras) and its footnotes and endnotes (kept on their marks). Each is edited in a
// PartDialog, a RichTextEdit of its own with the body's formatting keys and dialogs; the result
// goes back as the kept group that printing and the writer read.
//
// PageParts puts its entries in the text's context menu (Headers and Footers, Edit Note,
// Delete Note, Insert Footnote, Insert Endnote), opens a note on a double click on its mark,
// and numbers the notes again whenever a mark comes or goes.
#pragma once

#include <functional>

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextCursor>

class QKeyEvent;
class QMenu;
class QTextDocument;

namespace richedit {

class RichTextEdit;

// A header, footer or note being edited.
class PartDialog : public QDialog {
    Q_OBJECT
public:
    // With `pageFields`, buttons insert the page number and the page count at the caret.
    PartDialog(const QString& title, bool pageFields, QWidget* parent = nullptr);

    RichTextEdit* editor() const { return m_editor; }
    // Inserts a PAGE field (or, with `count`, a NUMPAGES one) at the editor's caret; printing
    // fills it in.
    void insertPageField(bool count);

private:
    void shadeFields();
    RichTextEdit* m_editor;
};

// One header or footer the document can have: its kind ("header", "footerf", ...), the
// section (from 0) and what the menu calls it.
struct PartChoice {
    QByteArray kind;
    int section = 0;
    QString label;
    bool operator==(const PartChoice&) const = default;
};

class PageParts : public QObject {
    Q_OBJECT
public:
    // Runs a dialog; true when the user accepted it. The default is a modal exec().
    using DialogRunner = std::function<bool(PartDialog& dialog)>;

    // Attaches to `edit` (which owns it): its context menu, double clicks and notes.
    explicit PageParts(RichTextEdit* edit);
    void setDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }
    static PageParts* of(const RichTextEdit* edit);

    // The headers and footers the document has, and those its pages call for that it lacks
    // (first page with \titlepg, left and right ones with \facingp), section by section.
    static QList<PartChoice> choices(const QTextDocument& doc);

    // The user's commands: a dialog on the part, applied when accepted. False when nothing
    // changed.
    bool editPart(const PartChoice& part);
    bool editNote(int mark);
    bool insertNote(bool endnote);
    bool deleteNote(int mark);

    // The changes themselves, each one undo step of `doc` that marks it modified.
    // A header or footer with `content`; an empty one removes the part. False (and no step)
    // when the part or note was so already.
    static bool setPart(QTextDocument& doc, const PartChoice& part, const QTextDocument& content);
    static bool setNote(QTextDocument& doc, int mark, const QTextDocument& content);
    static void insertNote(QTextCursor& at, const QTextDocument& content, bool endnote);
    static void removeNote(QTextDocument& doc, int mark);
    // Gives the notes' marks the numbers 1, 2, ... in the order they stand; with `join`, as a
    // part of the last undo step. False when they had them already.
    static bool renumberNotes(QTextDocument& doc, bool join = false);
    // The position of the note's mark at or just before `position`; -1 where there is none.
    static int noteMarkAt(const QTextDocument& doc, int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addEntries(QMenu& menu, const QTextCursor& at);
    void watch();
    void contentsChange(int position, int removed, int added);
    bool deleteKey(QKeyEvent* event);
    bool run(PartDialog& dialog);

    RichTextEdit* m_edit;
    QObject* m_viewport;
    DialogRunner m_runner;
    QPointer<QTextDocument> m_watched;
    bool m_hasNotes = false;
    bool m_dirty = false;  // a mark came or went since the notes were numbered
    bool m_checkQueued = false;
};

}  // namespace richedit
