// A rich-edit view: one window's rich-text editor on its document's text. It gives the editor's
// commands the whole text (select all, the selection as UTF-8 bytes, replacing the selection as
// one undo step), handles the Edit menu's commands, and prints the text inside margins given in
// twips through the framework's printing hooks. Objects in the text: the clipboard and drag and
// drop carry them, dropped files are embedded, a click selects an object, a double click runs
// its first verb, and Escape ends an in-place session.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "framework/view.h"
#include "print/printdocument.h"

class QDropEvent;
class QMenu;
class QTextCursor;

namespace richedit {
class RichTextEdit;
}

namespace richdoc {

class RichEditDocument;

class RichEditView : public fw::View {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    RichEditView();
    ~RichEditView() override;

    richedit::RichTextEdit* editor() const { return m_edit; }
    RichEditDocument* richEditDocument() const;

    // Whole-text access.
    void selectAll();
    QByteArray selectedTextUtf8() const;
    // "\r\n", "\r" and "\n" end paragraphs, invalid UTF-8 becomes U+FFFD, the text stops at the
    // first zero byte; Undo takes the whole replacement back.
    void replaceSelectionUtf8(QByteArrayView utf8);

    // Left, top, right and bottom, in twips.
    print::TwipsMargins printMargins() const;
    void setPrintMargins(const print::TwipsMargins& margins);

    // Shows the document's text (the text that every view of the document shares).
    void onInitialUpdate() override;
    void onDestroy() override;
    bool onPrint(QPrinter& printer, fw::PrintInfo& info) override;

    // The Edit menu.
    void onEditUndo();
    void onEditCut();
    void onEditCopy();
    void onEditPaste();
    void onEditPasteSpecial();
    void onEditSelectAll();
    void onEditFind();
    void onEditRepeat();
    void onEditReplace();
    void onUpdateEditUndo(fw::CommandUpdate& update);
    void onUpdateNeedSelection(fw::CommandUpdate& update);
    void onUpdateEditPaste(fw::CommandUpdate& update);
    void onUpdateEditPasteSpecial(fw::CommandUpdate& update);
    void onUpdateNeedText(fw::CommandUpdate& update);
    void onUpdateNeedWritable(fw::CommandUpdate& update);
    void onCancelEditCntr();
    void onUpdateCancelEditCntr(fw::CommandUpdate& update);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpTextControls();
    void addObjectEntries(QMenu& menu, const QTextCursor& at);  // the context menu's last section
    bool dropFiles(QDropEvent* event);
    int objectPositionNear(int id, int position) const;
    richedit::RichTextEdit* m_edit;
};

}  // namespace richdoc
